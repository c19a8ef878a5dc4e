// ostrel-docgen IN.md OUT.html: writes the HTML page of a Markdown file, for the bundle's resources.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/docgen/MarkdownPage.h"

// Holds the whole input and the whole page in memory; a wrong call or unreadable input exits with
// 2, a failed write with 1.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: ostrel-docgen IN.md OUT.html\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "ostrel-docgen: cannot read %s\n", argv[1]);
        return 2;
    }
    std::ostringstream markdown;
    markdown << in.rdbuf();
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << MarkdownPage::ToHtml(markdown.str());
    // Closing writes out what is still buffered, so a late write error shows in the test below.
    out.close();
    if (!out) {
        std::fprintf(stderr, "ostrel-docgen: cannot write %s\n", argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
