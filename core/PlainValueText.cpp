// Locale-independent text of the plain values that preset documents store.
#include "core/PlainValueText.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>

std::string FormatPlainValue(double value)
{
    // to_chars with a precision prints like printf "%.6f" in the C locale; the longest double
    // needs 309 integer digits, a sign, a point and six decimals.
    char buf[400];
    auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    return std::string(buf, result.ptr);
}

bool ParsePlainValue(const char* text, double* out)
{
    if (!text)
        return false;
    // strtod accepts exactly the forms scanf's "%lf" accepts; the C locale object keeps the
    // decimal point a point whatever locale the host has selected.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    if (!cLocale)
        return false;
    char* end = nullptr;
    double value = strtod_l(text, &end, cLocale);
    if (end == text)
        return false;
    *out = value;
    return true;
}
