// The file as libmpg123 reads it, a window at a time.
#include "tools/reader/MpegInput.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// Serves the decoder's reads from a buffer that pread fills at explicit offsets, so the place
// lives in at alone and the descriptor's own offset is neither used nor moved. Read copies out of
// the window and fills it anew where at falls outside; Seek just moves at, so a window that still
// covers the new place serves again.
constexpr std::size_t kInputWindowBytes = 64 * 1024;

} // namespace

ssize_t MpegInput::Read(void* handle, void* into, std::size_t bytes)
{
    MpegInput& input = *static_cast<MpegInput*>(handle);
    auto* out = static_cast<unsigned char*>(into);
    std::size_t given = 0;
    while (given < bytes && input.at < input.End()) {
        const std::int64_t inWindow = input.at - input.windowAt;
        if (inWindow < 0 || inWindow >= std::int64_t(input.window.size())) {
            input.window.resize(kInputWindowBytes);
            const ssize_t got = pread(input.fd, input.window.data(), input.window.size(),
                                      off_t(input.InTheFile(input.at).Bytes()));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            input.window.resize(std::size_t(std::max<ssize_t>(got, 0)));
            input.windowAt = input.at;
            if (input.window.empty()) {
                break;
            }
            continue;
        }
        // The window may reach past the view's end, as a full window is asked for even there, so
        // the copy is bounded by that end too.
        const std::size_t count = std::min({bytes - given, input.window.size() - std::size_t(inWindow),
                                            std::size_t(input.End() - input.at)});
        std::memcpy(out + given, input.window.data() + inWindow, count);
        given += count;
        input.at += std::int64_t(count);
    }
    return ssize_t(given);
}

off_t MpegInput::Seek(void* handle, off_t offset, int whence)
{
    MpegInput& input = *static_cast<MpegInput*>(handle);
    const ViewOffset base = whence == SEEK_CUR ? input.at : whence == SEEK_END ? input.End() : ViewOffset(0);
    // From place 100, an offset of -100 goes to 0 and -101 is refused before at changes. A place
    // past the end is accepted, and Read gives 0 there.
    if (offset < -base.Bytes()) {
        return -1;
    }
    input.at = base + offset;
    return off_t(input.at.Bytes());
}
