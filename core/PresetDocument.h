// The "PresetXMLTree" document that the host state, preset slots and preset files hold.
#pragma once

#include <string>
#include <vector>

class TiXmlDocument;

class PresetDocument {
public:
    // One "Param" element: a parameter's name and its plain value.
    struct Param {
        std::string name;
        double value = 0.0;
    };

    std::string vendor;
    std::string product;
    std::string version;
    bool hasData = false; // "Data" is written only when set; set by Read when the element exists
    std::string data;
    std::string presetName;
    std::vector<Param> params;

    // The document printed in the stored layout (declaration, four-space indent, "\n" line ends,
    // values as C-locale "%f").
    std::string Print() const;

    // Reads a document and checks it against the expected vendor and product. A read is
    // all-or-nothing: false, with *out unchanged, when the text breaks the limits of
    // OutsideDocument (size, UTF-8, nesting, attributes), is not well-formed XML, has no
    // "PresetXMLTree" root, another vendor or product, no "PluginVersion", no "Preset" whose first
    // attribute is "name", no "Parameter" whose first child is an element, or any element other
    // than "Param" among the parameters. "Param" elements without a name are left out; a missing
    // or unreadable "val" reads as 0; a "val" that reads as not-a-number leaves the element out.
    static bool Read(const char* text, const char* vendor, const char* product, PresetDocument* out);
    // The same for a document file. False, *out unchanged, also when the file is not a readable
    // regular file (it is opened without blocking) or is larger than the limit.
    static bool ReadFile(const char* path, const char* vendor, const char* product, PresetDocument* out);
    // Whether the file is a readable regular file within the limits of OutsideDocument and is
    // well-formed XML; nothing else is checked.
    static bool IsXmlFile(const char* path);

private:
    static bool ReadTree(const TiXmlDocument& doc, const char* vendor, const char* product,
                         PresetDocument* out);
};
