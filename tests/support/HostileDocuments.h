// Damaged and hostile variants of a good "PresetXMLTree" document, made on the fly: each is good
// apart from one limit it keeps or breaks, so a refusal can only come from that limit.
#pragma once

#include <string>
#include <vector>

namespace ostrel::test {

struct HostileDocument {
    const char* what;
    std::string text;
    bool acceptable; // within every limit: the reader takes it as it takes the good document
};

// good must hold the root start tag "<PresetXMLTree ...>".
inline std::vector<HostileDocument> HostileVariants(const std::string& good)
{
    const std::size_t rootTag = good.find("<PresetXMLTree");
    const std::size_t rootEnd = good.find('>', rootTag);
    auto inRoot = [&](const std::string& attributes) {
        return good.substr(0, rootEnd) + attributes + good.substr(rootEnd);
    };
    auto afterRoot = [&](const std::string& children) {
        return good.substr(0, rootEnd + 1) + children + good.substr(rootEnd + 1);
    };
    auto attributes = [](int count) {
        std::string text;
        for (int k = 0; k < count; ++k)
            text += " a" + std::to_string(k) + "=\"1\"";
        return text;
    };
    // "Data" sits at the second level, so levels more inside it make a document levels + 2 deep.
    auto nested = [&](int levels) {
        std::string open, close;
        for (int k = 0; k < levels; ++k) {
            open += "<d>";
            close += "</d>";
        }
        return afterRoot("<Data>" + open + close + "</Data>");
    };
    auto dataText = [&](const std::string& text) { return afterRoot("<Data>" + text + "</Data>"); };
    return {
        {"16 levels deep", nested(14), true},
        {"17 levels deep", nested(15), false},
        {"50000 levels deep", nested(50000), false},
        {"16 attributes on one element", inRoot(attributes(15)), true},
        {"17 attributes on one element", inRoot(attributes(16)), false},
        {"20000 attributes on one element", inRoot(attributes(19999)), false},
        {"two-byte UTF-8 in a text", dataText("\xC3\xA9"), true},
        {"overlong UTF-8 in a text", dataText("\xC0\xAF"), false},
        {"UTF-16 surrogate in a text", dataText("\xED\xA0\x80"), false},
        {"stray continuation byte in a text", dataText("a\x80z"), false},
        {"lone lead byte at the end of an attribute", "<?xml version=\"1.0\" ?><a b=\"\xCF", false},
        {"document type", afterRoot("<!DOCTYPE x>"), false},
        {"exactly 1 MiB", dataText(std::string((1u << 20) - good.size() - 13, 'x')), true},
        {"one byte over 1 MiB", dataText(std::string((1u << 20) - good.size() - 12, 'x')), false},
    };
}

} // namespace ostrel::test
