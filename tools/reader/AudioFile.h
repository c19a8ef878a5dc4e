// Audio files through libsndfile or a decoder of the host's own, read as a stream of interleaved blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sndfile.h>

#include "tools/reader/ByteOffset.h"
#include "tools/reader/SilenceSplices.h"

class AudioDecoder;
struct DataChunk;
struct OggReading;
struct SndfileView;

class AudioFile {
public:
    // The sample rates the host renders at; a file or option outside them is refused.
    static constexpr int kMinRate = 8000;
    static constexpr int kMaxRate = 768000;
    // Far more frames than any file holds (almost three thousand years at 768 kHz). A count read
    // from a header is taken as at most this, so that sums of frame counts never overflow.
    static constexpr std::int64_t kMaxFrames = std::int64_t(1) << 56;

    AudioFile();
    ~AudioFile();
    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;

    // Opens a regular file of any type libsndfile knows, without blocking. False with a message
    // naming the path and what is wrong (missing, unreadable, not a regular file, damaged or of
    // an unknown type, a header that would have other bytes read as audio, VOC samples in a coding
    // the host does not render, a rate outside kMinRate..kMaxRate); the reader then stays closed. A
    // header that declares more data than the file holds is no refusal where the library reads the
    // file at all: the file is read as one cut short, up to its end. Only samples are read: a VOC
    // file's blocks of samples are read as one, without the headers between them, an MPEG file's
    // frames of audio, without the tags or other bytes before them (other bytes only in a file that no
    // reader recognises) or a VBRI frame, and a list of chunks' first data chunk, up to where its size
    // says, or, where its size runs to the end or past it, up to a run of chunks to the end; a second
    // data chunk is left out, and so are an MPEG file's streams after its first, which Warnings() says,
    // and so does a last chunk whose size of all ones ends the samples at it, which may be samples
    // itself. A file of any format behind ID3v2 tags is read as the same file without them.
    bool Open(const std::string& path, std::string* error);
    int Channels() const { return mInfo.channels; }
    int SampleRate() const { return mInfo.samplerate; }
    // The frames the library finds in the file, at most kMaxFrames, at most what the header's data size
    // or a fixed header's count says and what a MIDI sample dump's whole packets hold, and kMaxFrames
    // where the file does not give its length (a stream's); reading may end sooner in a damaged file,
    // or in a compressed one whose header claims more than it holds, and then the frames read.
    std::int64_t Frames() const { return mFrames; }
    // The frames the file's header declares, whatever the header says (any number a 64-bit size
    // gives): more than Frames() in a file cut short whose header gives its length (a data size or a
    // frame count beyond what the file holds, where the library counts only what it holds; an
    // estimate from the bytes for compressed audio without a count), Frames() where the header says
    // no more or is not looked at, 0 where the file does not give its length (a stream, MPEG audio
    // without a Xing, Info or VBRI frame count, whose length only reading it to its end tells).
    std::uint64_t DeclaredFrames() const { return mDeclaredFrames; }
    // What the reader left out of the open file or found odd in it, that a user would want told, each
    // a text that follows the file's name (" holds a second data chunk after the first, which was left
    // out"); none for most files. Reading may add more, once it has first reached the end (a damaged
    // place, where the MPEG decoder lost its stream), which come before those.
    const std::vector<std::string>& Warnings() const { return mWarnings; }
    // Whether the decoder leaves out audio that the file holds, which warnings name: MPEG audio's streams
    // after the first, frames that a count leaves none of as audio, or, once reading has ended, those
    // after where it lost its stream; false for most files.
    bool LeftOutAudio() const { return mLeftOutAudio; }
    // The frames of MPEG audio's first stream that the decoder would have given after the place where it
    // lost the stream (among other bytes between its frames, that it does not look through), once reading
    // has ended there, which a warning names with that place; 0 for most files.
    std::int64_t FramesAfterStop() const { return mFramesAfterStop; }
    // Reads up to frames interleaved frames, none past Frames(); answers how many were read (0 at the
    // end, which is where the library first gives fewer frames than asked for, or Frames()).
    int Read(float* interleaved, int frames);
    // Goes back to the first frame; false when the file cannot seek.
    bool Rewind();

private:
    void Close();
    // Takes the file as the library opened it, file, which it closes where it refuses it, and what the
    // header declares (data) of the file behind ID3v2 tags that end at tagsEnd; false with a message as
    // Open's, the reader then closed.
    bool OpenByLibrary(std::unique_ptr<SndfileView> source, SNDFILE* file, const SF_INFO& info,
                       std::optional<DataChunk> data, FileOffset tagsEnd, const std::string& shown,
                       std::string* error);
    // Takes the file as the decoder reads it; false with a message as Open's, the reader then closed.
    bool OpenDecoded(std::unique_ptr<SndfileView> source, std::unique_ptr<AudioDecoder> decoder,
                     const std::string& shown, std::string* error);
    // Reads from the decoder or the library; fewer frames than asked for at the end.
    std::int64_t ReadSamples(float* interleaved, std::int64_t frames);
    // Keeps the frames of an Ogg stream's lost pages as silence at their time, where the library reads on
    // past them without a gap, and names them as damage; names the bytes after its last page that are no
    // audio.
    void TakeOggDamage(const OggReading& ogg);
    // What reading found, said once it has first reached the end: a decoder's own findings.
    void WarnAtEnd();

    std::unique_ptr<SndfileView> mSource; // the open file as the library sees it
    SNDFILE* mFile = nullptr;
    std::unique_ptr<AudioDecoder> mDecoder; // one of the host's own, where it reads the file
    SilenceSplices mSilences;               // put into what the library reads
    SF_INFO mInfo{};
    std::int64_t mFrames = 0;
    std::uint64_t mDeclaredFrames = 0;
    std::vector<std::string> mWarnings;
    bool mLeftOutAudio = false;
    std::int64_t mFramesAfterStop = 0;
    bool mEndReached = false; // reading has ended once, where the decoder may have lost its stream
    std::int64_t mRead = 0;   // the frames read since the first
};

// Whether a render may run at this rate; false with a message naming what has the rate.
bool CheckRenderRate(int rate, const std::string& what, std::string* error);
