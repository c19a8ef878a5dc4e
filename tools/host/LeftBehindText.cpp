// The clause for a temporary file left behind, with its reason in the C locale's words.
#include "tools/host/LeftBehindText.h"

#include "core/CLocaleText.h"
#include "core/PrintableText.h"

std::string LeftBehindText(const LeftBehind& left)
{
    if (left.error == 0) {
        return {};
    }
    return kLeftFileBefore + PrintableText(left.path) + kLeftFileAfter + SystemErrorText(left.error);
}
