// MPEG audio's start and length, read from its tags' and frames' headers.
#include "tools/reader/MpegStart.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "tools/reader/HeaderNumbers.h"
#include "tools/reader/MpegFrame.h"

namespace {

// The frames of one stream, each where the one before ends, that make bytes a stream: a frame's sync
// and fields turn up in other bytes too, a run of them hardly ever.
constexpr int kRunFrames = 4;
// The bytes read at once where a stream's frames are walked.
constexpr std::size_t kWindowBytes = 64 * 1024;

// The file's bytes, read a window at a time, so that a search or a walk over a stream's frames reads
// the file in large pieces.
class FileWindow {
public:
    FileWindow(int fd, off_t length) : mFd(fd), mLength(length) {}

    int Fd() const { return mFd; }
    off_t Length() const { return mLength; }

    // The 4 bytes at at, big-endian; none where the file ends sooner or cannot be read.
    std::optional<std::uint32_t> HeaderAt(off_t at)
    {
        if (at < 0 || at + 4 > mLength) {
            return std::nullopt;
        }
        if (at < mStart || at + 4 > mStart + off_t(mBytes.size())) {
            mBytes.resize(kWindowBytes);
            const ssize_t got = pread(mFd, mBytes.data(), mBytes.size(), at);
            mStart = at;
            mBytes.resize(std::size_t(std::max<ssize_t>(got, 0)));
            if (mBytes.size() < 4) {
                return std::nullopt;
            }
        }
        return std::uint32_t(ReadNumber(&mBytes[std::size_t(at - mStart)], 4, true));
    }

    // The frame whose header stands at at; none where there is none of a known size.
    std::optional<MpegFrame> FrameAt(off_t at)
    {
        const std::optional<std::uint32_t> header = HeaderAt(at);
        return header ? MpegFrameOf(*header) : std::nullopt;
    }

private:
    int mFd;
    off_t mLength;
    off_t mStart = 0; // of the bytes read
    std::vector<unsigned char> mBytes;
};

// Whether the frame first, at at, starts a run: kRunFrames frames of its stream, each where the one
// before it ends, or at least two whose last ends where the file does.
bool RunAt(FileWindow& file, off_t at, const MpegFrame& first)
{
    off_t next = at + first.bytes;
    for (int frames = 1; frames < kRunFrames; ++frames) {
        if (next == file.Length()) {
            return frames >= 2;
        }
        const std::optional<MpegFrame> frame = file.FrameAt(next);
        if (!frame || !first.SameStream(frame->header)) {
            return false;
        }
        next += frame->bytes;
    }
    return true;
}

// Whether the frame at at is of own's stream and another of its frames follows it directly.
bool PairAt(FileWindow& file, off_t at, const MpegFrame& frame, const MpegFrame& own)
{
    const std::optional<std::uint32_t> next =
        at + frame.bytes < file.Length() ? file.HeaderAt(at + frame.bytes) : std::nullopt;
    return own.SameStream(frame.header) && next && own.SameStream(*next);
}

// The first frame at or after from, after at most kMpegGapBytes of other bytes, that starts a run, or,
// where own is given, two frames of own's stream, each where the one before it ends, where a decoder
// finds that stream again after other bytes (a single frame among them is none); none where no frame
// does.
std::optional<off_t> RunWithin(FileWindow& file, off_t from, const MpegFrame* own)
{
    for (off_t at = from; at <= from + kMpegGapBytes && at + 4 <= file.Length(); ++at) {
        const std::optional<MpegFrame> frame = file.FrameAt(at);
        if (frame && ((own && PairAt(file, at, *frame, *own)) || RunAt(file, at, *frame))) {
            return at;
        }
    }
    return std::nullopt;
}

// The first frame of own's stream from at on, before to, where to starts frames after other bytes: a
// single frame among those, which a decoder that follows the stream decodes as well; to where none is.
off_t FirstOwnFrame(FileWindow& file, off_t at, off_t to, const MpegFrame& own)
{
    for (; at < to; ++at) {
        if (const std::optional<MpegFrame> frame = file.FrameAt(at); frame && own.SameStream(frame->header)) {
            return at;
        }
    }
    return to;
}

// The frames of first's stream from at on, up to the file's end or to another stream.
struct StreamRun {
    std::uint64_t frames = 0;  // its whole frames
    std::uint64_t samples = 0; // per channel, in them
    off_t end = 0;             // where the last of them ends
    std::optional<off_t> next; // where another stream starts; none where the file ends first
    off_t unread = 0;          // where other bytes start that no frame of the stream follows within
                               // reach, which the file ends after; 0 for none
};

// The stream of first's frames from at: its whole frames, each where the one before it ends, up to a
// frame of another stream, which the decoder takes for a new format; after tags, each walked past by its
// own size (files joined with cat hold them, and a cover's outgrows the bytes looked through), it goes
// on, and after other bytes at the next run of frames or two of its own, as a decoder finds it again,
// where those are its own (or at a single frame of its own before them), and ends where they are another
// stream's or where none follows them within reach. It ends after most frames, where given, too.
StreamRun StreamFrom(FileWindow& file, off_t at, const MpegFrame& first,
                     std::uint64_t most = std::numeric_limits<std::uint64_t>::max())
{
    StreamRun run;
    run.end = at;
    while (at < file.Length() && run.frames < most) {
        const std::optional<MpegFrame> frame = file.FrameAt(at);
        const bool own = frame && first.SameStream(frame->header);
        if (own && at + frame->bytes > file.Length()) {
            break;
        } else if (own) {
            ++run.frames;
            run.samples += std::uint64_t(frame->samples);
            at += frame->bytes;
            run.end = at;
        } else if (frame) {
            run.next = at;
            break;
        } else if (const std::optional<MpegTag> tag = MpegTagAt(file.Fd(), at, file.Length())) {
            at = tag->end;
        } else if (const std::optional<off_t> found = RunWithin(file, at, &first)) {
            at = FirstOwnFrame(file, at, *found, first);
        } else {
            // A single frame of its own among those bytes, which the decoder decodes, leaves them unnamed.
            const off_t reach = std::min(at + kMpegGapBytes, file.Length());
            run.unread = FirstOwnFrame(file, at, reach, first) == reach ? at : 0;
            break;
        }
    }
    return run;
}

// The streams from at on, each up to the next: the first kMaxOtherStreams of them, and where more start.
void ReadOtherStreams(FileWindow& file, std::optional<off_t> at, MpegStart* start)
{
    while (at && start->others.size() < kMaxOtherStreams) {
        const MpegFrame first = *file.FrameAt(*at); // a run starts there
        const StreamRun run = StreamFrom(file, *at, first);
        start->others.push_back({*at, first, run.samples});
        start->unreadAt = run.unread;
        at = run.next;
    }
    start->moreStreamsAt = at.value_or(0);
}

// The first frame at or after at: the one there, or, where asked to look past other bytes, the first
// that starts a run after at most kMpegGapBytes of them, since decoders look past bytes that a tag's
// size leaves out or that begin a capture; none where no such frame is found. The decoder takes the
// frame there for its first only where a frame of its stream follows it directly, or where none can (a
// frame that ends the file or runs past its end, or of free format, whose size the header does not
// give): it skips one that other bytes or another stream's frame follow, a Xing frame and its count
// too, as it skips other bytes, and starts where its stream goes on after them.
std::optional<off_t> FirstMpegHeader(FileWindow& file, off_t at, bool lookPast)
{
    if (const std::optional<std::uint32_t> header = file.HeaderAt(at); header && IsMpegHeader(*header)) {
        const std::optional<MpegFrame> frame = file.FrameAt(at);
        if (!frame || at + frame->bytes >= file.Length() || PairAt(file, at, *frame, *frame)) {
            return at;
        }
        return RunWithin(file, at + 1, &*frame).value_or(at);
    }
    return lookPast ? RunWithin(file, at, nullptr) : std::nullopt;
}

// Whether the file's bytes from from up to to are all zeros.
bool ZerosBetween(int fd, off_t from, off_t to)
{
    unsigned char bytes[32];
    const std::size_t count = std::size_t(to - from);
    return count <= sizeof bytes && pread(fd, bytes, count, from) == ssize_t(count) &&
           std::all_of(bytes, bytes + count, [](unsigned char byte) { return byte == 0; });
}

// What the first frame, of layer III audio, at start->audio says of the stream's length. A Xing or Info
// frame counts the frames after it where its first flag says so, in the 4 bytes after its flags; its
// tag stands as far after the header as the side information is long (17 or 32 bytes in MPEG-1, 9 or 17
// in MPEG-2 and 2.5, for one channel or two), where the bytes between are zeros but for the first two,
// with a CRC or without: the encoders that write a CRC after every header write the tag there all the
// same, and the decoder looks for it nowhere else. It reads it and ends its audio there, gapless,
// but takes a count of 0 for none. A VBRI frame, whose tag stands 32 bytes after the header, counts
// the frames after it 14 bytes after its tag in version 1, the one known, or gives 0 for no count; it
// holds no audio, but the decoder reads it as audio, so the view starts after it. The decoder decodes
// the frames after a Xing or Info frame, whatever it counts. Answers the samples that a Xing or Info
// frame counts; 0 for none.
std::uint64_t ReadLengthFrame(FileWindow& file, const MpegFrame& frame, MpegStart* start)
{
    if (frame.layer != 3) {
        return 0;
    }
    const off_t xing = start->audio + 4 + (frame.mpeg1 ? (frame.mono ? 17 : 32) : (frame.mono ? 9 : 17));
    const off_t vbri = start->audio + 4 + 32;
    char tag[4];
    if (ZerosBetween(file.Fd(), start->audio + 6, xing) &&
        pread(file.Fd(), tag, sizeof tag, xing) == ssize_t(sizeof tag) &&
        (std::memcmp(tag, "Xing", 4) == 0 || std::memcmp(tag, "Info", 4) == 0)) {
        const std::optional<std::uint64_t> flags = ReadNumberAt(file.Fd(), xing + 4, 4, true);
        const std::uint64_t frames =
            flags && (*flags & 1) ? ReadNumberAt(file.Fd(), xing + 8, 4, true).value_or(0) : 0;
        start->decoderCounts = frames > 0;
        start->decoded += frame.bytes;
        return frames * std::uint64_t(frame.samples);
    } else if (pread(file.Fd(), tag, sizeof tag, vbri) == ssize_t(sizeof tag) &&
               std::memcmp(tag, "VBRI", 4) == 0) {
        const bool known = ReadNumberAt(file.Fd(), vbri + 4, 2, true) == 1u;
        const std::uint64_t frames = known ? ReadNumberAt(file.Fd(), vbri + 14, 4, true).value_or(0) : 0;
        if (frames > 0) {
            start->counted = frames * std::uint64_t(frame.samples);
        }
        start->audio += frame.bytes;
        start->decoded = start->audio;
    }
    return 0;
}

} // namespace

MpegStart MpegStartOf(int fd, off_t length, bool lookPastBytes)
{
    MpegStart start;
    start.tagsEnd = Id3TagsEnd(fd);
    FileWindow file(fd, length);
    const std::optional<off_t> at = FirstMpegHeader(file, start.tagsEnd, lookPastBytes || start.tagsEnd > 0);
    if (!at) {
        return start;
    }
    start.framed = true;
    start.audio = *at;
    start.decoded = *at;
    const std::optional<MpegFrame> frame = file.FrameAt(*at);
    if (!frame) {
        return start; // of free format, which no run starts
    }
    const std::uint64_t counted = ReadLengthFrame(file, *frame, &start);
    // The frames of audio, after a Xing frame or a VBRI frame (the audio starts after that).
    const StreamRun run = StreamFrom(file, start.decoded, *frame);
    start.pastCount = start.decoderCounts && run.samples > counted ? run.samples - counted : 0;
    start.frameSamples = frame->samples;
    start.frames =
        start.decoderCounts ? std::min(run.frames, counted / std::uint64_t(frame->samples)) : run.frames;
    start.unreadAt = run.unread;
    ReadOtherStreams(file, run.next, &start);
    start.unreadBytes = start.unreadAt > 0 ? length - start.unreadAt : 0;
    return start;
}

off_t MpegFramesEnd(int fd, off_t length, const MpegStart& start, std::uint64_t frames)
{
    FileWindow file(fd, length);
    const std::optional<MpegFrame> first = file.FrameAt(start.audio);
    return first ? StreamFrom(file, start.decoded, *first, frames).end : start.decoded;
}
