// C-locale formatting, scanning and errno words through the C locale.
#include "core/CLocaleText.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>

namespace {

locale_t CLocale()
{
    // Made once, on first use, and kept for the life of the process; a failed newlocale leaves it
    // null, which callers test for.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

// Switches only the calling thread to the C locale for its lifetime.
class CLocaleScope {
public:
    // When there is no C locale nothing is switched, and the null mPrevious tells the destructor
    // to restore nothing.
    CLocaleScope() : mPrevious(CLocale() ? uselocale(CLocale()) : static_cast<locale_t>(0)) {}
    ~CLocaleScope()
    {
        if (mPrevious)
            uselocale(mPrevious);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t mPrevious;
};

} // namespace

int FormatCLocale(char* out, size_t size, const char* format, ...)
{
    CLocaleScope scope;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(size ? out : nullptr, size, format, args);
    va_end(args);
    return n;
}

std::string VFormatCLocale(const char* format, va_list args)
{
    CLocaleScope scope;
    va_list measure;
    // The measuring pass uses up the list it is given, so it works on a copy and args stays valid
    // for the second pass.
    va_copy(measure, args);
    int n = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (n <= 0)
        return std::string();
    std::string text(static_cast<size_t>(n), '\0');
    // The extra byte is the string's own terminator: "1.5" measures 3 and writes 4.
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

bool ScanDoubleCLocale(const char* text, double* value)
{
    if (!text || !value)
        return false;
    CLocaleScope scope;
    double v = 0.0;
    // Trailing text is ignored, so "3.5 dB" reads as 3.5.
    if (std::sscanf(text, "%lf", &v) != 1)
        return false;
    *value = v;
    return true;
}

std::string SystemErrorText(int error)
{
    return CLocale() ? strerror_l(error, CLocale()) : std::strerror(error);
}
