// Text from outside (a file name, an argument, bytes of a file) made safe to quote in a message.
#pragma once

#include <string>
#include <string_view>

// The text with every byte a terminal could take for something other than a character written as
// \xNN (two lower-case hex digits): the C0 controls (tab and line feed included), DEL, the C1
// controls U+0080 to U+009F in their UTF-8 form, and every byte that is not part of well-formed
// UTF-8. Every other character, non-ASCII ones included, stays as it is.
std::string PrintableText(std::string_view text);
