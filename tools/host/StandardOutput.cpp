// Standard output written through a stream that keeps the reason of its first failed write.
#include "tools/host/StandardOutput.h"
#include "core/CLocaleText.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "tools/host/ClosedStandardStreams.h"
#include "tools/host/HostSettings.h"

namespace {
// The errno value of the first write to standard output that failed; 0 while none has.
int gFailure = 0;

// Writes all of the bytes to descriptor 1; the count written, short where a write failed.
ssize_t WriteOut(void*, const char* bytes, size_t count)
{
    size_t done = 0;
    while (done < count) {
        const ssize_t n = write(STDOUT_FILENO, bytes + done, count - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (gFailure == 0) {
                gFailure = n < 0 ? errno : EIO;
            }
            break;
        }
        done += size_t(n);
    }
    return ssize_t(done);
}
} // namespace

void StandardOutput::Watch()
{
    const bool terminal = isatty(STDOUT_FILENO);
    FILE* watched = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, &WriteOut, nullptr, nullptr});
    if (!watched) {
        return;
    }
    setvbuf(watched, nullptr, terminal ? _IOLBF : _IOFBF, BUFSIZ);
    stdout = watched;
}

int StandardOutput::Settle(int code)
{
    errno = 0;
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && gFailure == 0) {
        gFailure = errno != 0 ? errno : EIO;
    }
    if (gFailure == 0 || code != 0 || ClosedStandardStreams::WasClosed(STDOUT_FILENO)) {
        return code;
    }
    return Fail(kExitFailure, "cannot write standard output: " + SystemErrorText(gFailure));
}
