// Text that does not depend on the process locale: stored files and shown values use '.', and the
// system's reasons are in the C locale's words.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// printf into a sized buffer under the C locale; the output is cut to size - 1 bytes and always
// terminated (nothing is written when size is 0). Answers what vsnprintf answers.
int FormatCLocale(char* out, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// printf into a new string under the C locale.
std::string VFormatCLocale(const char* format, va_list args);

// Reads one double the way "%lf" does, under the C locale. Answers false (value untouched) when the
// text is missing or does not start with a number.
bool ScanDoubleCLocale(const char* text, double* value);

// The system's words for an errno value ("Permission denied", "No space left on device") in the C
// locale's English, as every other word of the messages is, whatever the user's locale.
std::string SystemErrorText(int error);
