// The "PresetXMLTree" document that the host state, preset slots and preset files hold.
#include "core/PresetDocument.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include <tinyxml.h>

#include "core/CLocaleText.h"
#include "core/OutsideDocument.h"
#include "core/PresetXmlPrinter.h"

namespace {

void AppendTextElement(TiXmlNode* parent, const char* name, const std::string& text)
{
    auto* element = new TiXmlElement(name);
    element->LinkEndChild(new TiXmlText(text));
    parent->LinkEndChild(element);
}

// The element's text, or null when its first child is not a text (an element without text).
const char* ElementText(const TiXmlNode* node)
{
    const TiXmlElement* element = node ? node->ToElement() : nullptr;
    return element ? element->GetText() : nullptr;
}

// A document file's text as the XML library would read it from the file: line ends become "\n".
// False when the file is not a readable regular file within the size limit.
bool ReadDocumentFile(const char* path, std::string* text)
{
    std::string bytes;
    if (OutsideDocument::ReadFile(path, OutsideDocument::kMaxBytes, &bytes) !=
        OutsideDocument::FileStatus::kRead)
        return false;
    text->clear();
    text->reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r')
            text->push_back(bytes[i]);
        else if (i + 1 >= bytes.size() || bytes[i + 1] != '\n')
            text->push_back('\n');
    }
    return true;
}

// Parses a document that came from outside, after it passed the limits on size, encoding and
// shape that keep the parser safe.
bool ParseOutsideDocument(const std::string& text, TiXmlDocument* doc)
{
    if (!OutsideDocument::IsAcceptable(text))
        return false;
    doc->Parse(text.c_str());
    return !doc->Error();
}

bool TextEquals(const TiXmlNode* root, const char* elementName, const char* expected)
{
    const char* text = ElementText(root->FirstChild(elementName));
    return text && std::strcmp(text, expected) == 0;
}

} // namespace

std::string PresetDocument::Print() const
{
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    auto* root = new TiXmlElement("PresetXMLTree");
    root->SetAttribute("version", "1");
    doc.LinkEndChild(root);
    AppendTextElement(root, "PluginVendor", vendor);
    AppendTextElement(root, "PluginName", product);
    AppendTextElement(root, "PluginVersion", version);
    if (hasData)
        AppendTextElement(root, "Data", data);
    auto* preset = new TiXmlElement("Preset");
    preset->SetAttribute("name", presetName);
    root->LinkEndChild(preset);
    auto* list = new TiXmlElement("Parameter");
    preset->LinkEndChild(list);
    for (const Param& p : params) {
        auto* param = new TiXmlElement("Param");
        param->SetAttribute("name", p.name);
        char val[400]; // "%f" of the largest double: 309 digits, sign, point, six decimals
        FormatCLocale(val, sizeof val, "%f", p.value);
        // Zero has one text: a negative zero, or a value that rounds to zero from below, is written
        // "0.000000" like any other zero.
        if (std::strcmp(val, "-0.000000") == 0)
            std::memmove(val, val + 1, std::strlen(val));
        param->SetAttribute("val", val);
        list->LinkEndChild(param);
    }
    return PresetXmlPrinter::Print(doc);
}

bool PresetDocument::Read(const char* text, const char* vendor, const char* product, PresetDocument* out)
{
    TiXmlDocument doc;
    if (!text || !ParseOutsideDocument(text, &doc))
        return false;
    return ReadTree(doc, vendor, product, out);
}

bool PresetDocument::ReadFile(const char* path, const char* vendor, const char* product, PresetDocument* out)
{
    std::string text;
    TiXmlDocument doc;
    if (!ReadDocumentFile(path, &text) || !ParseOutsideDocument(text, &doc))
        return false;
    return ReadTree(doc, vendor, product, out);
}

bool PresetDocument::IsXmlFile(const char* path)
{
    std::string text;
    TiXmlDocument doc;
    return ReadDocumentFile(path, &text) && ParseOutsideDocument(text, &doc);
}

bool PresetDocument::ReadTree(const TiXmlDocument& doc, const char* vendor, const char* product,
                              PresetDocument* out)
{
    const TiXmlElement* root = doc.FirstChildElement("PresetXMLTree");
    if (!root || !vendor || !product)
        return false;
    if (!TextEquals(root, "PluginVendor", vendor) || !TextEquals(root, "PluginName", product))
        return false;
    const TiXmlNode* versionNode = root->FirstChild("PluginVersion");
    if (!versionNode || !versionNode->ToElement())
        return false;

    PresetDocument result;
    result.vendor = vendor;
    result.product = product;
    if (const char* version = ElementText(versionNode))
        result.version = version;
    if (const TiXmlNode* dataNode = root->FirstChild("Data"); dataNode && dataNode->ToElement()) {
        result.hasData = true;
        if (const char* data = ElementText(dataNode))
            result.data = data;
    }

    const TiXmlNode* presetNode = root->FirstChild("Preset");
    const TiXmlElement* preset = presetNode ? presetNode->ToElement() : nullptr;
    const TiXmlAttribute* nameAttribute = preset ? preset->FirstAttribute() : nullptr;
    if (!nameAttribute || std::strcmp(nameAttribute->Name(), "name") != 0)
        return false;
    result.presetName = nameAttribute->Value();

    const TiXmlNode* list = preset->FirstChild("Parameter");
    const TiXmlNode* first = list ? list->FirstChild() : nullptr;
    if (!first || !first->ToElement())
        return false;
    for (const TiXmlElement* e = first->ToElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(e->Value(), "Param") != 0)
            return false;
        const char* name = e->Attribute("name");
        if (!name || !*name)
            continue;
        double value = 0.0;
        if (!ScanDoubleCLocale(e->Attribute("val"), &value))
            value = 0.0;
        if (std::isnan(value))
            continue;
        result.params.push_back({name, value});
    }
    *out = std::move(result);
    return true;
}
