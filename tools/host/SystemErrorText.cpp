// errno texts in the C locale, independent of the locale the tool runs in.
#include "tools/host/SystemErrorText.h"

#include <cstring>
#include <locale.h>

#include "core/PrintableText.h"

std::string SystemErrorText(int error)
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c ? strerror_l(error, c) : std::strerror(error);
}

std::string LeftBehindText(const LeftBehind& left)
{
    if (left.error == 0) {
        return {};
    }
    return kLeftFileBefore + PrintableText(left.path) + kLeftFileAfter + SystemErrorText(left.error);
}
