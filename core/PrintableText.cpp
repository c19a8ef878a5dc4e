// Escapes for the bytes of outside text that a message must not hand to a terminal as they are.
#include "core/PrintableText.h"

#include "core/Utf8Sequence.h"

namespace {

constexpr char kDigits[] = "0123456789abcdef";

using Put = void (*)(void* context, const char* bytes, std::size_t count);

void PutByte(Put put, void* context, unsigned char byte)
{
    const char escaped[] = {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0x0F]};
    put(context, escaped, sizeof escaped);
}

void PutCodePoint(Put put, void* context, char32_t code)
{
    char escaped[] = {'\\', 'u', 0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        escaped[2 + k] = kDigits[(code >> (12 - 4 * k)) & 0x0F];
    }
    put(context, escaped, sizeof escaped);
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

void PutPrintableText(std::string_view text, Put put, void* context)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const std::size_t n = Utf8SequenceLength(p, end);
        if (n == 0 || (n == 1 && (*p < 0x20 || *p == 0x7F))) {
            PutByte(put, context, *p++);
            continue;
        }
        const char32_t code = CodePoint(p, n);
        if (IsWideControl(code)) {
            PutCodePoint(put, context, code);
        } else {
            put(context, reinterpret_cast<const char*>(p), n);
        }
        p += n;
    }
}

std::string PrintableText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    PutPrintableText(
        text,
        [](void* context, const char* bytes, std::size_t count) {
            static_cast<std::string*>(context)->append(bytes, count);
        },
        &out);
    return out;
}
