// MPEG audio's start and length, read from its tags' and frames' headers.
#include "tools/reader/MpegStart.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "tools/reader/HeaderNumbers.h"
#include "tools/reader/MpegFileWindow.h"
#include "tools/reader/MpegFrame.h"
#include "tools/reader/MpegLostFrames.h"

namespace {

// The frames of one stream, each where the one before ends, that make bytes a stream: a frame's sync
// and fields turn up in other bytes too, a run of them hardly ever.
constexpr int kRunFrames = 4;
// An ID3v1 tag's bytes, which a file's damaged last frame may stand before.
constexpr std::int64_t kId3v1Bytes = 128;

// Whether the frame first, at at, starts a run: kRunFrames frames of its stream, each where the one
// before it ends, or at least two whose last ends where the file does.
bool RunAt(MpegFileWindow& file, FileOffset at, const MpegFrame& first)
{
    FileOffset next = at + first.bytes;
    for (int frames = 1; frames < kRunFrames; ++frames) {
        if (next == file.End()) {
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
bool PairAt(MpegFileWindow& file, FileOffset at, const MpegFrame& frame, const MpegFrame& own)
{
    const std::optional<std::uint32_t> next =
        at + frame.bytes < file.End() ? file.HeaderAt(at + frame.bytes) : std::nullopt;
    return own.SameStream(frame.header) && next && own.SameStream(*next);
}

// The first frame at or after from, after at most kMpegGapBytes of other bytes, that starts a run, or,
// where own is given, two frames of own's stream, each where the one before it ends, where a decoder
// finds that stream again after other bytes (a single frame among them is none); none where no frame
// does.
std::optional<FileOffset> RunWithin(MpegFileWindow& file, FileOffset from, const MpegFrame* own)
{
    for (FileOffset at = from; at <= from + kMpegGapBytes && at + 4 <= file.End(); at += 1) {
        const std::optional<MpegFrame> frame = file.FrameAt(at);
        if (frame && ((own && PairAt(file, at, *frame, *own)) || RunAt(file, at, *frame))) {
            return at;
        }
    }
    return std::nullopt;
}

// The first frame of own's stream from at on, before to; to where none is.
FileOffset FirstOwnFrame(MpegFileWindow& file, FileOffset at, FileOffset to, const MpegFrame& own)
{
    for (; at < to; at += 1) {
        if (const std::optional<MpegFrame> frame = file.FrameAt(at); frame && own.SameStream(frame->header)) {
            return at;
        }
    }
    return to;
}

// The frame of a stream before other bytes: where it stands, its bytes as its header gives them, and
// whether every frame of the stream before it is of the stream's bitrate.
struct FrameBefore {
    FileOffset at;
    std::int64_t bytes = 0;
    bool constantBitrate = true;
};

// Where the stream goes on after other bytes, and the frames lost among them where those are told; lone
// where that is a single frame, no run of its own following it within reach.
struct GoesOn {
    FileOffset at;
    std::optional<std::uint64_t> lost;
    bool lone = false;
};

// Where a stream of own's frames goes on after other bytes at at, as a decoder finds it again, and the
// frames lost among those bytes where they are what is left of damaged frames right after the frame
// before (none after tags, where before is null): at the next run of frames or two of its own,
// or at a single frame of its own before them, which a decoder that follows the stream decodes as well,
// after at most kMpegGapBytes; or where another stream's run starts there. A decoder also finds single
// frames in damaged bytes: such a frame is the stream's where the frames lost before it are told, or
// where those before the run are not. None where nothing follows within reach.
std::optional<GoesOn> StreamGoesOn(MpegFileWindow& file, FileOffset at, const MpegFrame& own,
                                   const FrameBefore* before)
{
    const FileOffset reach = std::min(at + kMpegGapBytes, file.End());
    const FileOffset run = RunWithin(file, at, &own).value_or(reach);
    const FileOffset single = FirstOwnFrame(file, at, run, own);
    const auto lostUpTo = [&](FileOffset to) {
        return before
                   ? LostMpegFrames(own, before->constantBitrate, before->bytes, file.Bytes(before->at, to))
                   : std::nullopt;
    };
    if (single < run) {
        if (const std::optional<std::uint64_t> lost = lostUpTo(single)) {
            return GoesOn{single, lost};
        }
    }
    if (run < reach) {
        if (const std::optional<std::uint64_t> lost = lostUpTo(run)) {
            return GoesOn{run, lost};
        }
    }
    return single < reach ? std::optional<GoesOn>(GoesOn{single, std::nullopt, run == reach}) : std::nullopt;
}

// The frames of first's stream from at on, up to the file's end or to another stream.
struct StreamRun {
    std::uint64_t frames = 0;         // its whole frames
    std::uint64_t samples = 0;        // per channel, in them
    FileOffset end;                   // where the last of them ends
    std::optional<FileOffset> next;   // where another stream starts; none where the file ends first
    std::optional<FileOffset> unread; // where other bytes start that no frame of the stream follows
                                      // within reach, which the file ends after
    bool cut = false;                 // its last frame runs past the file's end
    std::vector<MpegResume> resumes;  // where its frames do not follow one another
    std::uint64_t lost = 0;           // the frames lost among other bytes between its frames
    std::uint64_t lostAtEnd = 0;      // and in damaged bytes that end it
};

// The frames lost after the stream's last frame, before, up to the file's end, where no frame of first's
// stream follows: damaged frames that end the stream, where their lengths fill the bytes up to the file's
// end or to an ID3v1 tag that ends it; 0 where they are other bytes (zeros a writer added are).
std::uint64_t LostAtEnd(MpegFileWindow& file, const FrameBefore& before, const MpegFrame& first)
{
    std::vector<unsigned char> bytes = file.Bytes(before.at, file.End());
    const auto after = bytes.begin() + std::min<std::ptrdiff_t>(before.bytes, std::ptrdiff_t(bytes.size()));
    if (bytes.size() > std::size_t(before.bytes + kMpegGapBytes) ||
        std::all_of(after, bytes.end(), [](unsigned char byte) { return byte == 0; })) {
        return 0;
    }
    if (const std::optional<std::uint64_t> lost =
            LostMpegFrames(first, before.constantBitrate, before.bytes, bytes)) {
        return *lost;
    }
    const std::size_t id3v1 = bytes.size() - std::min(bytes.size(), std::size_t(kId3v1Bytes));
    if (id3v1 > std::size_t(before.bytes) && std::memcmp(bytes.data() + id3v1, "TAG", 3) == 0) {
        bytes.resize(id3v1);
        return LostMpegFrames(first, before.constantBitrate, before.bytes, bytes).value_or(0);
    }
    return 0;
}

// The walk that StreamFrom makes over a stream, a frame or a place of other bytes at a time.
class StreamWalk {
public:
    StreamWalk(MpegFileWindow& file, FileOffset at, const MpegFrame& first, bool oneBitrate)
        : mFile(file), mFirst(first), mStream(first), mOneBitrate(oneBitrate), mAt(at)
    {
        mRun.end = at;
    }

    // The stream to its end, as StreamFrom says.
    StreamRun Run()
    {
        while (mAt < mFile.End()) {
            const std::optional<MpegFrame> frame = mFile.FrameAt(mAt);
            const bool own = frame && mFirst.SameStream(frame->header);
            if (own && mRun.frames == 0) {
                mStream = *frame;
            }
            if (own && mAt + frame->bytes > mFile.End()) {
                mRun.cut = true;
                break;
            } else if (own) {
                TakeFrame(*frame);
                continue;
            } else if (frame) {
                mRun.next = mAt;
                break;
            }
            if (!PassOtherBytes()) {
                break;
            }
        }
        return mRun;
    }

private:
    // The stream's frame at mAt, whole in the file: counted, after the place it resumes at, if any.
    void TakeFrame(const MpegFrame& frame)
    {
        if (mResume) {
            mRun.lost += mResume->lost;
            mResume->at = mAt;
            mResume->slot = mRun.frames + mRun.lost;
            mRun.resumes.push_back(*mResume);
            mResume.reset();
        }
        ++mRun.frames;
        mRun.samples += std::uint64_t(frame.samples);
        mConstantBefore = mConstantBitrate;
        mConstantBitrate = mOneBitrate || (mConstantBitrate && frame.kbps == mStream.kbps);
        mLast = mAt;
        mAt += frame.bytes;
        mRun.end = mAt;
        TakeBrokenBitrate(frame);
    }

    // In a stream of one bitrate, the last frame, of another, whose header's bitrate is broken, where
    // the next frame follows it directly or the file ends with it: the frames of the stream's bitrate
    // that its bytes hold are it and frames lost, at the next frame or at the end.
    void TakeBrokenBitrate(const MpegFrame& frame)
    {
        if (!mOneBitrate || frame.kbps == mStream.kbps) {
            return;
        }
        const std::optional<MpegFrame> next = mFile.FrameAt(mAt);
        if (!((next && mFirst.SameStream(next->header)) || mAt == mFile.End())) {
            return;
        }
        const std::uint64_t lost =
            LostMpegFrames(mStream, true, frame.bytes, mFile.Bytes(mLast, mAt)).value_or(0);
        if (mAt == mFile.End()) {
            mRun.lostAtEnd = lost;
        } else if (lost > 0) {
            mResume = MpegResume{.gap = mAt, .at = mAt, .lost = lost};
        }
    }

    // Past the other bytes at mAt: a tag, or bytes after which the stream goes on (StreamGoesOn); false
    // where the stream ends among them, with the frames lost in damaged bytes that end it, or the place
    // of other bytes that are not read as audio.
    bool PassOtherBytes()
    {
        // Bytes right after a frame may be what is left of damaged frames; after tags they are other bytes.
        const FrameBefore lastFrame{mLast, mRun.end - mLast, mConstantBefore};
        const FrameBefore* before = mRun.frames > 0 && mAt == mRun.end ? &lastFrame : nullptr;
        if (!mResume) {
            mResume = MpegResume{.gap = mAt, .at = mAt};
        }
        if (const std::optional<MpegTag> tag = MpegTagAt(mFile.Fd(), mAt, mFile.End())) {
            mAt = tag->end;
            return true;
        }
        const std::optional<GoesOn> goesOn = StreamGoesOn(mFile, mAt, mStream, before);
        if (goesOn && !(goesOn->lone && !goesOn->lost && before && LostAtEnd(mFile, *before, mStream) > 0)) {
            mResume->lost += goesOn->lost.value_or(0);
            mResume->lossUntold = mResume->lossUntold || !goesOn->lost;
            mAt = goesOn->at;
            return true;
        }
        // Damaged frames that end the stream, where their lengths are told, rather than a single frame
        // that a decoder finds among them.
        mRun.lostAtEnd = before ? LostAtEnd(mFile, *before, mStream) : 0;
        if (mRun.lostAtEnd == 0) {
            mRun.unread = mAt;
        }
        return false;
    }

    MpegFileWindow& mFile;
    const MpegFrame& mFirst;
    MpegFrame mStream; // its first frame of audio, whose bitrate is the stream's
    const bool mOneBitrate;
    FileOffset mAt; // where the walk stands
    StreamRun mRun;
    bool mConstantBitrate = true;      // every frame so far is of the stream's bitrate
    bool mConstantBefore = true;       // every frame before the last
    FileOffset mLast;                  // the last frame
    std::optional<MpegResume> mResume; // since the last frame, up to the next one
};

// The stream of first's frames from at: its whole frames, each where the one before it ends, up to a
// frame of another stream, which the decoder takes for a new format; after tags, each walked past by its
// own size (files joined with cat hold them, and a cover's outgrows the bytes looked through), it goes
// on, and after other bytes where a decoder finds it again (StreamGoesOn), counting the frames lost in
// those bytes where they are a damaged frame's, or ends where another stream's run starts or where
// nothing follows them within reach. In a stream of one bitrate (oneBitrate, as its Info frame says), a
// frame of another is one whose header's bitrate is broken: where the next frame follows it directly, the
// frames of the stream's bitrate that its bytes hold are it and frames lost.
StreamRun StreamFrom(MpegFileWindow& file, FileOffset at, const MpegFrame& first, bool oneBitrate = false)
{
    return StreamWalk(file, at, first, oneBitrate).Run();
}

// The streams from at on, each up to the next: the first kMaxOtherStreams of them, and where more start.
void ReadOtherStreams(MpegFileWindow& file, std::optional<FileOffset> at, MpegStart* start)
{
    while (at && start->others.size() < kMaxOtherStreams) {
        const MpegFrame first = *file.FrameAt(*at); // a run starts there
        const StreamRun run = StreamFrom(file, *at, first);
        start->others.push_back({*at, first, run.samples});
        start->unreadAt = run.unread;
        at = run.next;
    }
    start->moreStreamsAt = at;
}

// The first frame at or after at: the one there, or, where asked to look past other bytes, the first
// that starts a run after at most kMpegGapBytes of them, since decoders look past bytes that a tag's
// size leaves out or that begin a capture; none where no such frame is found. The decoder takes the
// frame there for its first only where a frame of its stream follows it directly, or where none can (a
// frame that ends the file or runs past its end, or of free format, whose size the header does not
// give): it skips one that other bytes or another stream's frame follow, a Xing frame and its count
// too, as it skips other bytes, and starts where its stream goes on after them.
std::optional<FileOffset> FirstMpegHeader(MpegFileWindow& file, FileOffset at, bool lookPast)
{
    if (const std::optional<std::uint32_t> header = file.HeaderAt(at); header && IsMpegHeader(*header)) {
        const std::optional<MpegFrame> frame = file.FrameAt(at);
        if (!frame || at + frame->bytes >= file.End() || PairAt(file, at, *frame, *frame)) {
            return at;
        }
        return RunWithin(file, at + 1, &*frame).value_or(at);
    }
    return lookPast ? RunWithin(file, at, nullptr) : std::nullopt;
}

// Whether the file's bytes from from up to to are all zeros.
bool ZerosBetween(MpegFileWindow& file, FileOffset from, FileOffset to)
{
    const std::vector<unsigned char> bytes = file.Bytes(from, to);
    return to - from <= 32 && bytes.size() == std::size_t(to - from) &&
           std::all_of(bytes.begin(), bytes.end(), [](unsigned char byte) { return byte == 0; });
}

// What the first frame, of layer III audio, at start->audio says of the stream's length. A Xing or Info
// frame counts the frames after it where its first flag says so, in the 4 bytes after its flags; its
// tag stands as far after the header as the side information is long (17 or 32 bytes in MPEG-1, 9 or 17
// in MPEG-2 and 2.5, for one channel or two), where the bytes between are zeros but for the first two,
// with a CRC or without: the encoders that write a CRC after every header write the tag there all the
// same, and the decoder looks for it nowhere else. It reads it, does not decode it, and takes a count of
// 0 for none. A VBRI frame, whose tag stands 32 bytes after the header, counts the frames after it 14
// bytes after its tag in version 1, the one known, or gives 0 for no count; it holds no audio, but the
// decoder reads it as audio, so the decoder's input starts after it.
void ReadLengthFrame(MpegFileWindow& file, const MpegFrame& frame, MpegStart* start)
{
    if (frame.layer != 3) {
        return;
    }
    const FileOffset xing = start->audio + 4 + (frame.mpeg1 ? (frame.mono ? 17 : 32) : (frame.mono ? 9 : 17));
    const FileOffset vbri = start->audio + 4 + 32;
    const std::vector<unsigned char> xingTag = file.Bytes(xing, xing + 4),
                                     vbriTag = file.Bytes(vbri, vbri + 4);
    const auto spells = [](const std::vector<unsigned char>& tag, const char* word) {
        return tag.size() == 4 && std::memcmp(tag.data(), word, 4) == 0;
    };
    if (ZerosBetween(file, start->audio + 6, xing) && (spells(xingTag, "Xing") || spells(xingTag, "Info"))) {
        const std::optional<std::uint64_t> flags =
            ReadNumberAt(file.Fd(), off_t((xing + 4).Bytes()), 4, true);
        start->count = flags && (*flags & 1)
                           ? ReadNumberAt(file.Fd(), off_t((xing + 8).Bytes()), 4, true).value_or(0)
                           : 0;
        start->oneBitrate = spells(xingTag, "Info");
        start->decoded += frame.bytes;
    } else if (spells(vbriTag, "VBRI")) {
        const bool known = ReadNumberAt(file.Fd(), off_t((vbri + 4).Bytes()), 2, true) == 1u;
        const std::uint64_t frames =
            known ? ReadNumberAt(file.Fd(), off_t((vbri + 14).Bytes()), 4, true).value_or(0) : 0;
        if (frames > 0) {
            start->counted = frames * std::uint64_t(frame.samples);
        }
        start->audio += frame.bytes;
        start->decoded = start->audio;
    }
}

// Where a Xing or Info frame counts more frames than the stream's time holds, and the stream is whole,
// the frames it lacks were lost among the bytes whose losses no frame's length tells: shared among them
// by their bytes (each takes its share's whole frames, and those left go to the largest remainders), and
// the frames after them move on. A count one above the frames, of a writer that counts the Xing frame
// too, has nowhere to go in a stream without such bytes.
void ShareCountedLosses(MpegStart* start)
{
    std::int64_t untoldBytes = 0;
    for (const MpegResume& resume : start->resumes) {
        untoldBytes += resume.lossUntold ? resume.at - resume.gap : 0;
    }
    if (start->count <= start->slots || start->cut || untoldBytes <= 0) {
        return;
    }
    const std::uint64_t lacking = start->count - start->slots;
    std::vector<std::uint64_t> shares(start->resumes.size(), 0);
    std::vector<long double> remainders(start->resumes.size(), -1);
    std::uint64_t shared = 0;
    for (std::size_t k = 0; k < shares.size(); ++k) {
        const MpegResume& resume = start->resumes[k];
        if (resume.lossUntold) {
            const long double quota =
                static_cast<long double>(lacking) * (resume.at - resume.gap) / untoldBytes;
            shares[k] = std::uint64_t(quota);
            remainders[k] = quota - static_cast<long double>(shares[k]);
            shared += shares[k];
        }
    }
    for (; shared < lacking; ++shared) {
        const auto largest = std::max_element(remainders.begin(), remainders.end());
        ++shares[std::size_t(largest - remainders.begin())];
        *largest = -1;
    }
    std::uint64_t moved = 0;
    for (std::size_t k = 0; k < shares.size(); ++k) {
        moved += shares[k];
        start->resumes[k].lost += shares[k];
        start->resumes[k].slot += moved;
    }
    start->slots = start->count;
}

} // namespace

MpegStart MpegStartOf(int fd, FileOffset end, bool lookPastBytes)
{
    MpegStart start;
    start.tagsEnd = Id3TagsEnd(fd);
    MpegFileWindow looked(fd, end);
    const std::optional<FileOffset> at =
        FirstMpegHeader(looked, start.tagsEnd, lookPastBytes || start.tagsEnd > FileOffset(0));
    if (!at) {
        return start;
    }
    start.framed = true;
    start.audio = *at;
    start.decoded = *at;
    start.end = *at;
    // A stream of free format has its frames' bytes from where the decoder finds the second one.
    const std::vector<unsigned char> first = looked.Bytes(*at, *at + kMpegGapBytes);
    const std::uint32_t header = *looked.HeaderAt(*at);
    constexpr std::uint32_t kBitrateIndex = 0xF000;
    start.freeBytes =
        header & kBitrateIndex ? 0 : MpegFreeFormatBytes(header, first.data(), first.size()).value_or(0);
    MpegFileWindow file(fd, end, start.freeBytes);
    const std::optional<MpegFrame> frame = file.FrameAt(*at);
    if (!frame) {
        return start; // of free format, whose second frame the decoder does not find
    }
    ReadLengthFrame(file, *frame, &start);
    // The frames of audio, after a Xing frame or a VBRI frame (the audio starts after that).
    const StreamRun run = StreamFrom(file, start.decoded, *frame, start.oneBitrate);
    start.frameSamples = frame->samples;
    start.frames = run.frames;
    start.slots = run.frames + run.lost + run.lostAtEnd;
    start.resumes = run.resumes;
    start.end = run.end;
    start.lostAtEnd = run.lostAtEnd;
    start.cut = run.cut;
    start.unreadAt = run.unread;
    ShareCountedLosses(&start);
    ReadOtherStreams(file, run.next, &start);
    start.unreadBytes = start.unreadAt ? end - *start.unreadAt : 0;
    return start;
}
