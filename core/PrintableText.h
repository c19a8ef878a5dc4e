// Text from outside (a file name, an argument, bytes of a file) made safe to quote in a message.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text with everything a terminal could take for something other than a character it shows in
// place escaped. A byte is written as \xNN (two lower-case hex digits) when it is a C0 control (tab
// and line feed included) or DEL, or not part of well-formed UTF-8. A character beyond ASCII that
// controls rather than shows is written as \uNNNN (its code point, four lower-case hex digits): the
// C1 controls U+0080 to U+009F, the line and paragraph separators U+2028 and U+2029, and the
// bidirectional embeddings, overrides and isolates U+202A to U+202E and U+2066 to U+2069, which could
// reorder the rest of the line. Every other character, non-ASCII ones included, stays as it is.
std::string PrintableText(std::string_view text);
// The same handed to put piece by piece, in order, with context: nothing is allocated, so that a
// signal handler may quote a name.
void PutPrintableText(std::string_view text, void (*put)(void* context, const char* bytes, std::size_t count),
                      void* context);
