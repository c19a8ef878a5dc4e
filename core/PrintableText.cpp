// Escapes for the bytes of outside text that a message must not hand to a terminal as they are.
#include "core/PrintableText.h"

#include "core/Utf8Sequence.h"

namespace {

constexpr char kDigits[] = "0123456789abcdef";

void AppendByte(std::string& out, unsigned char byte)
{
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
}

void AppendCodePoint(std::string& out, char32_t code)
{
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += kDigits[(code >> shift) & 0x0F];
    }
}

// The code point of the valid sequence of n bytes at p.
char32_t CodePoint(const unsigned char* p, std::size_t n)
{
    if (n == 1) {
        return p[0];
    }
    // The lead byte keeps 7 - n bits of the value; each continuation byte six more.
    char32_t code = p[0] & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        code = (code << 6) | (p[k] & 0x3F);
    }
    return code;
}

// The characters beyond ASCII that act on the terminal or on the line's order instead of showing.
bool IsWideControl(char32_t code)
{
    return (code >= 0x80 && code <= 0x9F) || code == 0x2028 || code == 0x2029 ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

} // namespace

std::string PrintableText(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    std::string out;
    out.reserve(text.size());
    while (p < end) {
        const std::size_t n = Utf8SequenceLength(p, end);
        if (n == 0 || (n == 1 && (*p < 0x20 || *p == 0x7F))) {
            AppendByte(out, *p++);
            continue;
        }
        const char32_t code = CodePoint(p, n);
        if (IsWideControl(code)) {
            AppendCodePoint(out, code);
        } else {
            out.append(reinterpret_cast<const char*>(p), n);
        }
        p += n;
    }
    return out;
}
