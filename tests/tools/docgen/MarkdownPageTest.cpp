// The manual and the change log as HTML: the project's Markdown forms, and a page that stays
// well-formed whatever its text holds (checked by an independent XML parser).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/ShellQuoted.h"
#include "support/TempDir.h"
#include "tools/docgen/MarkdownPage.h"

namespace {

// The page's body.
std::string Body(const std::string& markdown)
{
    const std::string page = MarkdownPage::ToHtml(markdown);
    // The tag and its newline are seven characters, so the body starts right after them.
    const std::size_t start = page.find("<body>\n") + 7;
    // substr takes a length, so the start is subtracted; the newline before the closing tag stays,
    // and the expected strings end with it.
    return page.substr(start, page.find("</body>") - start);
}

TEST(MarkdownPage, TheProjectsBlockAndInlineForms)
{
    // Edge cases among these: an unclosed backtick stays literal, a pipe inside code does not
    // split its cell, and a continued list item joins with a space where a paragraph keeps its
    // newline.
    const struct {
        const char* markdown;
        const char* html;
    } cases[] = {
        {"# Title\n\nSome *text*\nand more.\n", "<h1>Title</h1>\n<p>Some *text*\nand more.</p>\n"},
        {"### A `b`\n", "<h3>A <code>b</code></h3>\n"},
        {"A `x < y` and **bold `z`** and `open\n",
         "<p>A <code>x &lt; y</code> and <strong>bold <code>z</code></strong> "
         "and `open</p>\n"},
        {"```sh\nrun <a> & \"b\"\n\n  indented\n```\nafter\n",
         "<pre><code>run &lt;a&gt; &amp; &quot;b&quot;\n\n  indented\n</code></pre>\n<p>after</p>\n"},
        {"| a | b |\n|---|---|\n| `x|y` | 2 |\n",
         "<table>\n<thead>\n<tr><th>a</th><th>b</th></tr>\n</thead>\n<tbody>\n"
         "<tr><td><code>x|y</code></td><td>2</td></tr>\n</tbody>\n</table>\n"},
        {"- one\n  continued\n- two\nafter\n",
         "<ul>\n<li>one continued</li>\n<li>two</li>\n</ul>\n<p>after</p>\n"},
        {"![The editor's face](docs/editor.png)\n",
         "<p><img src=\"docs/editor.png\" alt=\"The editor&#39;s face\"/></p>\n"},
        {"text\n# heading ends it\n", "<p>text</p>\n<h1>heading ends it</h1>\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Body(c.markdown), c.html) << c.markdown;
    }
    // Checked on the whole page, because Body drops the head that holds the title.
    EXPECT_NE(MarkdownPage::ToHtml("# A <b> & c\n## d\n").find("<title>A &lt;b&gt; &amp; c</title>"),
              std::string::npos);
}

TEST(MarkdownPage, APageOfHostileTextIsWellFormed)
{
    // Closing tags, a comment opener, a character reference XML forbids, quotes inside an image's
    // attributes, a table whose delimiter row is short of cells, and a fence that never closes.
    const std::string hostile = "# <script>&amp;</script> \"'\n\n"
                                "`<` ** ![a\"b](c\"d) <!-- ]]> &#0; </p>\n\n"
                                "| <td> | `|` |\n|---|\n| & | ' |\n\n"
                                "- </ul>\n```\n</pre>\n";
    ostrel::test::TempDir dir("docgen");
    const std::string path = dir.File("page.html");
    // The temporary stream closes at the end of this statement, so the page is on disk before
    // xmllint reads it.
    std::ofstream(path) << MarkdownPage::ToHtml(hostile);
    const std::string command = "xmllint --noout " + ostrel::test::ShellQuoted(path) + " 2>&1";
    // A missing xmllint also gives a nonzero status, so the test needs it installed.
    EXPECT_EQ(std::system(command.c_str()), 0) << "xmllint refuses the page";
}

} // namespace
