// Keeps the MPEG decoder under libsndfile off standard error, has it count the frames of a stream that
// does not count them, and hands on every sample it decodes. Unasked, it writes its own notes on standard
// error on damaged or cut streams ("Warning: Xing stream size off by more than 1%..."), among ostrel-host's
// lines, where the host says what matters in its own words. libsndfile gives no way to reach the decoder's
// handle or its quiet flag, and standard error cannot be taken away around its calls: a signal's line is
// written there from any thread at any time. So the host defines the decoder's mpg123_open_handle itself,
// which libsndfile finds first (a program's symbols come before its libraries'), sets the flag on the
// handle, hands the call on to the decoder's own, and counts the frames where asked.
#define MPG123_NO_LARGENAME // the plain names, which libsndfile calls
#include "tools/reader/MpegDecoderOpen.h"

#include <dlfcn.h>
#include <mpg123.h>

namespace {
thread_local bool tCountFrames = false;
thread_local std::int64_t tFramesDecoded = -1;
} // namespace

MpegFramesCounted::MpegFramesCounted(bool counted) : mBefore(tCountFrames)
{
    tCountFrames = counted;
}

MpegFramesCounted::~MpegFramesCounted()
{
    tCountFrames = mBefore;
}

extern "C" int mpg123_open_handle(mpg123_handle* handle, void* io)
{
    using Open = int (*)(mpg123_handle*, void*);
    static const auto decodersOpen = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "mpg123_open_handle"));
    if (!decodersOpen) {
        return MPG123_ERR;
    }
    mpg123_param2(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    const int opened = decodersOpen(handle, io);
    // The scan reads every frame's header and goes back to the start; the length is then exact.
    if (opened == MPG123_OK && tCountFrames) {
        mpg123_scan(handle);
    }
    return opened;
}

std::int64_t TakeMpegFramesDecoded()
{
    const std::int64_t frames = tFramesDecoded;
    tFramesDecoded = -1;
    return frames;
}

// The decoder's read, which libsndfile reads samples through. Where the decoder stops, it gives the
// samples decoded before the stop together with the stop (an error where it loses its stream, a new
// format), and libsndfile drops them with the stop: up to a read's worth of audio, so that the audio
// rendered depended on the block's size. The host hands them on as a read of its own, fewer samples
// than asked for, which its reader takes for the end (the decoder, asked for more, would go on past the
// stop, where libsndfile's reader does not).
extern "C" int mpg123_read(mpg123_handle* handle, void* out, size_t bytes, size_t* done)
{
    using Read = int (*)(mpg123_handle*, void*, size_t, size_t*);
    static const auto decodersRead = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "mpg123_read"));
    if (!decodersRead) {
        return MPG123_ERR;
    }
    const int read = decodersRead(handle, out, bytes, done);
    tFramesDecoded = mpg123_tellframe(handle);
    return read != MPG123_OK && done && *done > 0 && *done < bytes ? MPG123_OK : read;
}
