// Turns the project's Markdown (the README, the change log) into one self-contained HTML page.
#pragma once

#include <string>

class MarkdownPage {
public:
    // The Markdown this project writes: "#" headings, paragraphs, "-" lists (continued by indented
    // lines), "```" code blocks, "|" tables with a "|---|" line under the header row, and inline
    // `code`, **bold** and ![alt](image) in text. Everything else is text. Every character of the
    // input reaches the page escaped, so the page is well-formed whatever the text holds; the title
    // is the first heading's text.
    static std::string ToHtml(const std::string& markdown);
    // One line of text with its inline forms.
    static std::string Inline(const std::string& text);
    // Text with &, <, >, " and ' written as entities.
    static std::string Escape(const std::string& text);
};
