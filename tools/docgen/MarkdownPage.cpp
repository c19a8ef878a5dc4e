// Markdown to HTML for the pages the bundle ships: block by block, then the inline forms of each line.
#include "tools/docgen/MarkdownPage.h"

#include <vector>

namespace {

// Converts Markdown in two passes: lines are grouped into blocks, then the text of each block is
// searched for inline forms. Converter splits the input into lines, and Run picks a block method
// by the line at mAt. That method takes its lines, moves mAt past them and appends HTML to mBody.
// Text goes through Inline, which hands literal pieces to Escape, while code blocks go to Escape
// directly. Run joins the fixed page parts around the title and the body last, as the title is
// known only after the headings are read.
constexpr int kMaxHeadingLevel = 6;

const char* const kPageStart = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8"/>
<title>)";

// Starts by closing the title element that kPageStart leaves open, so the title must stand between
// the two.
const char* const kStyle = R"(</title>
<style>
body { font-family: "DejaVu Sans", Verdana, sans-serif; max-width: 60em; margin: 2em auto; padding: 0 1em;
       line-height: 1.45; color: #202020; }
pre, code { font-family: "DejaVu Sans Mono", monospace; font-size: 0.92em; }
pre { background: #f2f2f2; padding: 0.6em 0.9em; overflow-x: auto; }
table { border-collapse: collapse; margin: 1em 0; }
th, td { border: 1px solid #c8c8c8; padding: 0.25em 0.6em; text-align: left; vertical-align: top; }
img { max-width: 100%; }
</style>
</head>
<body>
)";

const char* const kPageEnd = "</body>\n</html>\n";

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix compares unequal, so no length test is needed.
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    // The last non-blank exists here because a first one was found. For " ab " the two are at 1
    // and 2, which gives 2 characters.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsBlank(const std::string& line)
{
    return Trim(line).empty();
}

// The heading level of "## Text" (0 for anything else).
int HeadingLevel(const std::string& line)
{
    int level = 0;
    while (level < int(line.size()) && line[std::size_t(level)] == '#') {
        ++level;
    }
    // The marks must be followed by a space: "## Text" gives 2, while "##Text", a bare "##" and
    // seven marks give 0 and are read as paragraph text.
    return level >= 1 && level <= kMaxHeadingLevel && std::size_t(level) < line.size() &&
                   line[std::size_t(level)] == ' '
               ? level
               : 0;
}

bool IsFence(const std::string& line)
{
    return StartsWith(line, "```");
}

bool IsTableRow(const std::string& line)
{
    return StartsWith(line, "|");
}

bool IsListItem(const std::string& line)
{
    return StartsWith(line, "- ");
}

// A line that begins a block of its own and so ends a paragraph.
bool StartsBlock(const std::string& line)
{
    // Must name the same block starts as Run, or a paragraph would swallow a block that Run knows.
    return HeadingLevel(line) > 0 || IsFence(line) || IsTableRow(line) || IsListItem(line);
}

// The cells of "| a | `b|c` |": split at the bars outside code spans, each trimmed.
std::vector<std::string> Cells(const std::string& row)
{
    std::vector<std::string> cells;
    std::string cell;
    bool inCode = false;
    // Starts at 1 to skip the leading bar, which would otherwise give an empty first cell.
    for (std::size_t i = 1; i < row.size(); ++i) {
        const char c = row[i];
        if (c == '`') {
            inCode = !inCode;
        }
        if (c == '|' && !inCode) {
            cells.push_back(Trim(cell));
            cell.clear();
        } else {
            cell += c;
        }
    }
    // What follows the last bar is a cell only if it holds text, so a row may leave out its
    // closing bar; empty cells between bars are kept.
    if (!Trim(cell).empty()) {
        cells.push_back(Trim(cell));
    }
    return cells;
}

// "|---|:---:|": the line under a table's header.
bool IsRuleRow(const std::string& row)
{
    return row.find_first_not_of("|-: \t") == std::string::npos;
}

class Converter {
public:
    explicit Converter(const std::string& markdown)
    {
        std::size_t start = 0;
        // The bound includes the size, so "a\n" gives "a" and an empty line, and empty input gives
        // one empty line. Without a final newline, start ends at size + 1 and the loop stops.
        while (start <= markdown.size()) {
            std::size_t end = markdown.find('\n', start);
            if (end == std::string::npos) {
                end = markdown.size();
            }
            std::string line = markdown.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            mLines.push_back(line);
            start = end + 1;
        }
    }

    std::string Run()
    {
        // Each branch must move mAt on by at least one line, or this loop would not end.
        while (mAt < mLines.size()) {
            const std::string& line = mLines[mAt];
            if (IsBlank(line)) {
                ++mAt;
            } else if (HeadingLevel(line) > 0) {
                Heading();
            } else if (IsFence(line)) {
                CodeBlock();
            } else if (IsTableRow(line)) {
                Table();
            } else if (IsListItem(line)) {
                List();
            } else {
                Paragraph();
            }
        }
        // The title is escaped but not passed through Inline, so marks such as backticks show in
        // it as typed.
        return kPageStart + MarkdownPage::Escape(mTitle) + kStyle + mBody + kPageEnd;
    }

private:
    void Heading()
    {
        const std::string& line = mLines[mAt++];
        const int level = HeadingLevel(line);
        const std::string text = Trim(line.substr(std::size_t(level)));
        // A heading without text leaves the title empty, so the next one can still set it.
        if (mTitle.empty()) {
            mTitle = text;
        }
        // Appended, not added to a literal: GCC 12 at -O3 warns falsely (-Wrestrict) of a literal's sum
        // with a string made on the spot.
        std::string tag(1, 'h');
        tag += std::to_string(level);
        mBody += "<" + tag + ">" + MarkdownPage::Inline(text) + "</" + tag + ">\n";
    }

    void CodeBlock()
    {
        ++mAt; // the opening fence and its language word
        std::string code;
        // Lines are taken as they stand, blank ones and "#" ones too. Without a closing fence the
        // block runs to the end of the input, and mAt then ends one past the size, which the "<"
        // tests allow for.
        while (mAt < mLines.size() && !IsFence(mLines[mAt])) {
            code += MarkdownPage::Escape(mLines[mAt++]) + "\n";
        }
        ++mAt; // the closing fence
        mBody += "<pre><code>" + code + "</code></pre>\n";
    }

    void Row(const std::string& line, const char* tag)
    {
        mBody += "<tr>";
        for (const std::string& cell : Cells(line)) {
            mBody += std::string("<") + tag + ">" + MarkdownPage::Inline(cell) + "</" + tag + ">";
        }
        mBody += "</tr>\n";
    }

    void Table()
    {
        mBody += "<table>\n";
        // Only the second line can be the rule: the row before it becomes the header, and both are
        // passed. Without it every row goes to the body.
        const bool headed =
            mAt + 1 < mLines.size() && IsTableRow(mLines[mAt + 1]) && IsRuleRow(mLines[mAt + 1]);
        if (headed) {
            mBody += "<thead>\n";
            Row(mLines[mAt], "th");
            mBody += "</thead>\n";
            mAt += 2;
        }
        mBody += "<tbody>\n";
        while (mAt < mLines.size() && IsTableRow(mLines[mAt])) {
            Row(mLines[mAt++], "td");
        }
        mBody += "</tbody>\n</table>\n";
    }

    void List()
    {
        mBody += "<ul>\n";
        while (mAt < mLines.size() && IsListItem(mLines[mAt])) {
            std::string item = Trim(mLines[mAt++].substr(2));
            // Indented lines continue the item.
            while (mAt < mLines.size() && !IsBlank(mLines[mAt]) &&
                   (mLines[mAt][0] == ' ' || mLines[mAt][0] == '\t')) {
                // An indented "- " line lands here too, so it joins the item's text and opens no
                // nested list.
                item += ' ';
                item += Trim(mLines[mAt++]);
            }
            mBody += "<li>" + MarkdownPage::Inline(item) + "</li>\n";
        }
        mBody += "</ul>\n";
    }

    void Paragraph()
    {
        std::string text;
        // The first line is taken without the StartsBlock test, so a call always moves mAt on.
        // Lines are joined before Inline runs, so a bold or code span may cross a line break.
        while (mAt < mLines.size() && !IsBlank(mLines[mAt]) && (text.empty() || !StartsBlock(mLines[mAt]))) {
            if (!text.empty()) {
                text += '\n';
            }
            text += Trim(mLines[mAt++]);
        }
        mBody += "<p>" + MarkdownPage::Inline(text) + "</p>\n";
    }

    std::vector<std::string> mLines;
    // Next line to read, shared by Run and the block methods.
    std::size_t mAt = 0;
    std::string mTitle;
    std::string mBody;
};

} // namespace

// Goes over the source text once, so the "&" of an entity just added is not escaped again. Quotes
// are replaced because Inline also puts the result inside attribute values.
std::string MarkdownPage::Escape(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Scans from left to right; a form that is complete is written whole and i jumps past it, while an
// opening mark without its closing one falls through to the end of the loop as plain text.
std::string MarkdownPage::Inline(const std::string& text)
{
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '`') {
            const std::size_t close = text.find('`', i + 1);
            if (close != std::string::npos) {
                // The content is only escaped, so "**" inside a code span stays literal.
                out += "<code>" + Escape(text.substr(i + 1, close - i - 1)) + "</code>";
                i = close + 1;
                continue;
            }
        } else if (StartsWith(text.substr(i, 2), "![")) {
            const std::size_t middle = text.find("](", i + 2);
            // A missing middle is passed on as npos, so one test below covers both. In
            // "![Logo](a.png)" middle is 6 and close 13, which gives "a.png" and "Logo".
            const std::size_t close = middle == std::string::npos ? middle : text.find(')', middle + 2);
            if (close != std::string::npos) {
                out += "<img src=\"" + Escape(text.substr(middle + 2, close - middle - 2)) + "\" alt=\"" +
                       Escape(text.substr(i + 2, middle - i - 2)) + "\"/>";
                i = close + 1;
                continue;
            }
        } else if (StartsWith(text.substr(i, 2), "**")) {
            const std::size_t close = text.find("**", i + 2);
            if (close != std::string::npos) {
                // The recursion lets code and images stand in bold text. The piece ends at the
                // first "**" after the opening, so it holds no further pair and the recursion goes
                // one level deep.
                out += "<strong>" + Inline(text.substr(i + 2, close - i - 2)) + "</strong>";
                i = close + 2;
                continue;
            }
        }
        out += Escape(std::string(1, text[i]));
        ++i;
    }
    return out;
}

std::string MarkdownPage::ToHtml(const std::string& markdown)
{
    return Converter(markdown).Run();
}
