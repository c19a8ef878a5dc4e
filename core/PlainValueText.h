// Locale-independent text of the plain values that preset documents store.
#pragma once

#include <string>

// The value exactly as "%f" prints it in the C locale (six decimals, no exponent), whatever the
// process locale: a host running in a comma-decimal locale still writes "0.500000".
std::string FormatPlainValue(double value);

// Reads the leading number of text as "%lf" reads it in the C locale (leading blanks, sign,
// decimal or hexadecimal forms, inf, nan; trailing text ignored). False, *out unchanged, when
// text is null or does not start with a number.
bool ParsePlainValue(const char* text, double* out);
