// How the MPEG decoder under libsndfile is opened for ostrel-host: quiet, and with the frames of a
// stream that does not count them counted.
#pragma once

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
