// Prints an XML document in the stored preset layout.
#include "core/PresetXmlPrinter.h"

#include <cstdio>
#include <cstring>

namespace {

// Bytes from 128 up pass through unchanged, so UTF-8 text stays as it is; the unsigned type keeps
// them out of the c < 32 branch.
void AppendEscaped(std::string& out, const char* text)
{
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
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
            out += "&apos;";
            break;
        default:
            if (c < 32) {
                // The longest reference, such as "&#x0A;" for a line feed, takes six characters
                // and the terminator.
                char ref[8];
                std::snprintf(ref, sizeof ref, "&#x%02X;", c);
                out += ref;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
}

void AppendAttribute(std::string& out, const char* name, const char* value)
{
    // Escaping covers both quote marks, so this choice affects layout alone: a"b prints as
    // 'a&quot;b'.
    const char quote = std::strchr(value, '"') ? '\'' : '"';
    out += ' ';
    AppendEscaped(out, name);
    out += '=';
    out += quote;
    AppendEscaped(out, value);
    out += quote;
}

} // namespace

std::string PresetXmlPrinter::Print(const TiXmlDocument& doc)
{
    PresetXmlPrinter printer;
    doc.Accept(&printer);
    // The move is explicit because a returned member would otherwise be copied.
    return std::move(printer.mOut);
}

void PresetXmlPrinter::Indent()
{
    mOut.append(static_cast<size_t>(mDepth) * 4, ' ');
}

bool PresetXmlPrinter::VisitEnter(const TiXmlElement& element, const TiXmlAttribute* firstAttribute)
{
    Indent();
    mOut += '<';
    mOut += element.Value();
    for (const TiXmlAttribute* a = firstAttribute; a; a = a->Next())
        AppendAttribute(mOut, a->Name(), a->Value());
    const TiXmlNode* first = element.FirstChild();
    if (!first) {
        mOut += " />\n";
    } else if (first == element.LastChild() && first->ToText() && !first->ToText()->CDATA()) {
        // A lone plain text stays on its tags' line, and an empty one gives <Data></Data>. The
        // flag lasts until this element's VisitExit; no other element can come between.
        mOut += '>';
        mInlineText = true;
    } else {
        mOut += ">\n";
    }
    // Raised for childless elements too, since VisitExit runs for them and lowers it again.
    ++mDepth;
    return true;
}

bool PresetXmlPrinter::VisitExit(const TiXmlElement& element)
{
    // Lowered before Indent so that the end tag lines up with its start tag.
    --mDepth;
    if (!element.FirstChild())
        return true;
    if (mInlineText)
        mInlineText = false;
    else
        Indent();
    mOut += "</";
    mOut += element.Value();
    mOut += ">\n";
    return true;
}

bool PresetXmlPrinter::Visit(const TiXmlDeclaration& declaration)
{
    Indent();
    mOut += "<?xml";
    AppendAttribute(mOut, "version", declaration.Version());
    mOut += " ?>\n";
    return true;
}

bool PresetXmlPrinter::Visit(const TiXmlText& text)
{
    if (mInlineText) {
        AppendEscaped(mOut, text.Value());
        return true;
    }
    // Text with siblings, or CDATA, gets its own line; CDATA is written as escaped text.
    Indent();
    AppendEscaped(mOut, text.Value());
    mOut += '\n';
    return true;
}
