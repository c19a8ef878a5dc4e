// Escapes for the bytes of outside text that a message must not hand to a terminal as they are.
#include "core/PrintableText.h"

#include "core/Utf8Sequence.h"

namespace {

void AppendEscaped(std::string& out, unsigned char byte)
{
    constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
}

// Whether the valid sequence of n bytes at p is a control character.
bool IsControl(const unsigned char* p, std::size_t n)
{
    if (n == 1)
        return p[0] < 0x20 || p[0] == 0x7F;
    return n == 2 && p[0] == 0xC2 && p[1] < 0xA0; // U+0080 to U+009F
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
        if (n == 0) {
            AppendEscaped(out, *p++);
            continue;
        }
        if (IsControl(p, n)) {
            for (std::size_t k = 0; k < n; ++k)
                AppendEscaped(out, p[k]);
        } else {
            out.append(reinterpret_cast<const char*>(p), n);
        }
        p += n;
    }
    return out;
}
