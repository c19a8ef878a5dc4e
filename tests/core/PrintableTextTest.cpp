// Outside text quoted in a message: controls and broken UTF-8 escaped, every other character kept.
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
        // Characters that control rather than show, by their code points: each range's ends, and the
        // characters just outside it kept.
        {"\xC2\x9B"
         "31m",
         "\\u009b31m"},                                    // U+009B, the one-character CSI
        {"\xC2\x80", "\\u0080"},                           // the first C1 control
        {"\xC2\x9F", "\\u009f"},                           // the last
        {"\xC2\xA0", "\xC2\xA0"},                          // U+00A0, the first character past the C1 controls
        {"\xE2\x80\xA7", "\xE2\x80\xA7"},                  // U+2027
        {"\xE2\x80\xA8", "\\u2028"},                       // line separator
        {"\xE2\x80\xA9", "\\u2029"},                       // paragraph separator
        {"\xE2\x80\xAA", "\\u202a"},                       // left-to-right embedding
        {"\xE2\x80\xAE", "\\u202e"},                       // right-to-left override
        {"\xE2\x80\xAF", "\xE2\x80\xAF"},                  // U+202F, a narrow no-break space
        {"\xE2\x81\xA5", "\xE2\x81\xA5"},                  // U+2065
        {"\xE2\x81\xA6", "\\u2066"},                       // left-to-right isolate
        {"\xE2\x81\xA9", "\\u2069"},                       // pop directional isolate
        {"\xE2\x81\xAA", "\xE2\x81\xAA"},                  // U+206A
        {"song\xE2\x80\xAEvaw.exe", "song\\u202evaw.exe"}, // a name that would show reversed
        {"\xFF\xFE", "\\xff\\xfe"},                        // never UTF-8
        {"end\xE2\x82", "end\\xe2\\x82"},                  // a sequence cut short
        {"\xC0\xAF", "\\xc0\\xaf"},                        // an overlong slash
        {"\xED\xA0\x80", "\\xed\\xa0\\x80"},               // a surrogate
        {"\x80"
         "a",
         "\\x80a"},                             // a stray continuation byte
        {"R\x03\x00\x02"s, "R\\x03\\x00\\x02"}, // bytes of a header taken for a name
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrintableText(c.text), c.shown) << c.shown;
    }
}
