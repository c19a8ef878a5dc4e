// Prints an XML document in the stored preset layout: four-space indent, "\n" line ends.
#pragma once

#include <string>

#include <tinyxml.h>

// Walks a document and prints one node per line. Escapes every ampersand (TinyXML's own printer
// passes "&#x" sequences through unescaped, which would change such a text on the next read).
class PresetXmlPrinter : public TiXmlVisitor {
public:
    static std::string Print(const TiXmlDocument& doc);

    bool VisitEnter(const TiXmlElement& element, const TiXmlAttribute* firstAttribute) override;
    bool VisitExit(const TiXmlElement& element) override;
    bool Visit(const TiXmlDeclaration& declaration) override;
    bool Visit(const TiXmlText& text) override;

private:
    void Indent();

    std::string mOut;
    int mDepth = 0;
    bool mInlineText = false;
};
