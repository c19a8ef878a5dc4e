// How the MPEG decoder under libsndfile is opened and read for ostrel-host: quiet, with the frames of a
// stream that does not count them counted, and with every sample it decodes handed on.
#pragma once

#include <cstdint>

// While it lives, an MPEG stream that libsndfile opens on this thread has its frames counted, by their
// headers alone, as it is opened. A stream whose first frame gives no frame count (no Xing, Info or
// VBRI frame) has its length only estimated by the decoder, from that first frame's bytes, and
// libsndfile reads no further than the estimate: a variable-bitrate stream would lose its end without
// a word. One with a count keeps it, as what the header declares.
class MpegFramesCounted {
public:
    explicit MpegFramesCounted(bool counted);
    ~MpegFramesCounted();
    MpegFramesCounted(const MpegFramesCounted&) = delete;
    MpegFramesCounted& operator=(const MpegFramesCounted&) = delete;

private:
    bool mBefore;
};

// The frames of audio (MPEG frames, not samples) that the MPEG decoder under libsndfile had decoded when
// it last read on this thread, which is then forgotten; -1 where it has not read since. A read that
// ends where the decoder stops (where it loses its stream, or at a frame of another format) gives the
// samples decoded before the stop, fewer than asked for: the reader takes it for the end, as it is,
// and reads no more (a read after it would go on past the stop).
std::int64_t TakeMpegFramesDecoded();
