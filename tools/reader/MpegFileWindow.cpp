// A file's bytes for walks over MPEG frames, read a window at a time.
#include "tools/reader/MpegFileWindow.h"

#include <unistd.h>

#include <algorithm>

#include "tools/reader/HeaderNumbers.h"

namespace {
// The bytes read at once.
constexpr std::size_t kWindowBytes = 64 * 1024;
} // namespace

std::optional<std::uint32_t> MpegFileWindow::HeaderAt(FileOffset at)
{
    if (at < FileOffset(0) || at + 4 > mEnd) {
        return std::nullopt;
    }
    // The new window starts at at, so a walk forward reuses it. With 65536 bytes read from 0,
    // offset 65532 is served and 65533 reads again, its fourth byte being outside.
    if (at < mStart || at + 4 > mStart + std::int64_t(mBytes.size())) {
        mBytes.resize(kWindowBytes);
        const ssize_t got = pread(mFd, mBytes.data(), mBytes.size(), off_t(at.Bytes()));
        mStart = at;
        // A failed read leaves the window empty, so the next call reads again.
        mBytes.resize(std::size_t(std::max<ssize_t>(got, 0)));
        if (mBytes.size() < 4) {
            return std::nullopt;
        }
    }
    return std::uint32_t(ReadNumber(&mBytes[std::size_t(at - mStart)], 4, true));
}

std::optional<MpegFrame> MpegFileWindow::FrameAt(FileOffset at)
{
    const std::optional<std::uint32_t> header = HeaderAt(at);
    return header ? MpegFrameOf(*header, mFreeBytes) : std::nullopt;
}

std::vector<unsigned char> MpegFileWindow::Bytes(FileOffset from, FileOffset to) const
{
    // A to before from gives no bytes. The read bypasses the window and isn't held to mEnd, so the
    // caller sets the bound.
    std::vector<unsigned char> bytes(std::size_t(std::max<std::int64_t>(to - from, 0)));
    const ssize_t got = pread(mFd, bytes.data(), bytes.size(), off_t(from.Bytes()));
    bytes.resize(std::size_t(std::max<ssize_t>(got, 0)));
    return bytes;
}
