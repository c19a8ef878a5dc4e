// Growable string: thin layer over std::string with the framework's null-tolerant calls.
#include "core/StrBuf.h"

#include <cstdarg>
#include <cstring>

#include "core/CLocaleText.h"

// Fills and extends one std::string from C strings; a null text empties it in Set but changes
// nothing in Append.
void StrBuf::Set(const char* text, int maxLength)
{
    if (!text) {
        mText.clear();
        return;
    }
    size_t n = std::strlen(text);
    if (maxLength >= 0 && n > static_cast<size_t>(maxLength))
        n = static_cast<size_t>(maxLength);
    mText.assign(text, n);
}

void StrBuf::Append(const char* text)
{
    if (text)
        mText.append(text);
}

void StrBuf::SetFormatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Formatting finishes before mText changes, so an argument may point into this string's own
    // text.
    mText = VFormatCLocale(format, args);
    va_end(args);
}
