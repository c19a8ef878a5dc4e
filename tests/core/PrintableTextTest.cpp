// Outside text quoted in a message: controls and broken UTF-8 escaped, every character kept.
#include <gtest/gtest.h>

#include <string>

#include "core/PrintableText.h"

TEST(PrintableText, EscapesControlsAndBrokenUtf8AndKeepsCharacters)
{
    using namespace std::string_literals;
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"in.wav", "in.wav"},
        {"", ""},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5"},
        {"a\x1b[2Jb", "a\\x1b[2Jb"},
        {"two\nlines\ttab\r", "two\\x0alines\\x09tab\\x0d"},
        {"nul\0x"s, "nul\\x00x"},
        {"del\x7f", "del\\x7f"},
        {"\xC2\x9B"
         "31m",
         "\\xc2\\x9b31m"},                   // U+009B, the one-character CSI
        {"\xC2\xA0", "\xC2\xA0"},            // U+00A0, the first character past the C1 controls
        {"\xFF\xFE", "\\xff\\xfe"},          // never UTF-8
        {"end\xE2\x82", "end\\xe2\\x82"},    // a sequence cut short
        {"\xC0\xAF", "\\xc0\\xaf"},          // an overlong slash
        {"\xED\xA0\x80", "\\xed\\xa0\\x80"}, // a surrogate
        {"\x80"
         "a",
         "\\x80a"},                             // a stray continuation byte
        {"R\x03\x00\x02"s, "R\\x03\\x00\\x02"}, // bytes of a header taken for a name
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrintableText(c.text), c.shown) << c.shown;
    }
}
