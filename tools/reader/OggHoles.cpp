// A walk through an Ogg stream's pages with libogg, as libsndfile walks them, counting the samples of each
// packet as libsndfile's Vorbis and Opus readers count them.
#include "tools/reader/OggHoles.h"

#include <ogg/ogg.h>
#include <opus/opus.h>
#include <unistd.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "tools/reader/BytesAfterAudio.h"
#include "tools/reader/HeaderNumbers.h"

namespace {

constexpr long kReadBytes = 64 * 1024;

// The page at hand, and the bytes skipped before it (a damaged page's, whose check sum fails).
struct Page {
    ogg_page page{};
    FileOffset at;
    std::optional<FileOffset> skippedFrom;
};

// The file's pages one after the other, read with libogg, which skips a damaged one.
class Pages {
public:
    Pages(int fd, FileOffset start, FileOffset end) : mFd(fd), mAt(start), mRead(start), mEnd(end)
    {
        ogg_sync_init(&mSync);
    }
    ~Pages() { ogg_sync_clear(&mSync); }
    Pages(const Pages&) = delete;
    Pages& operator=(const Pages&) = delete;

    // The next page; none at the file's end (the bytes skipped before it are then SkippedAtEnd()).
    bool Next(Page* page)
    {
        page->skippedFrom.reset();
        for (;;) {
            const long found = ogg_sync_pageseek(&mSync, &page->page);
            if (found > 0) {
                page->at = mAt;
                mAt += found;
                return true;
            } else if (found < 0) {
                page->skippedFrom = page->skippedFrom.value_or(mAt);
                mAt += -found;
            } else if (!ReadMore()) {
                mSkippedAtEnd = page->skippedFrom;
                return false;
            }
        }
    }
    // Where the bytes start that the walk skipped after its last page; none where it skipped none.
    std::optional<FileOffset> SkippedAtEnd() const { return mSkippedAtEnd; }
    // Where the walk has read to: after the last page, and the bytes skipped after it.
    FileOffset At() const { return mAt; }

private:
    bool ReadMore()
    {
        const long wanted = long(std::min<std::int64_t>(kReadBytes, mEnd - mRead));
        char* buffer = wanted > 0 ? ogg_sync_buffer(&mSync, wanted) : nullptr;
        const ssize_t got = buffer ? pread(mFd, buffer, std::size_t(wanted), mRead.Bytes()) : 0;
        if (got <= 0) {
            return false;
        }
        ogg_sync_wrote(&mSync, long(got));
        mRead += got;
        return true;
    }

    ogg_sync_state mSync{};
    int mFd;
    FileOffset mAt;   // of the next byte libogg looks at
    FileOffset mRead; // of the next byte read into libogg
    FileOffset mEnd;
    std::optional<FileOffset> mSkippedAtEnd;
};

// How libsndfile counts a stream's samples: the packets' samples in granule units, and its frames from
// them.
class Codec {
public:
    Codec() { vorbis_info_init(&mInfo), vorbis_comment_init(&mComment); }
    ~Codec() { vorbis_comment_clear(&mComment), vorbis_info_clear(&mInfo); }
    Codec(const Codec&) = delete;
    Codec& operator=(const Codec&) = delete;

    // Takes the stream's first packet; false where it is neither Vorbis's nor Opus's.
    bool First(ogg_packet* packet)
    {
        if (vorbis_synthesis_headerin(&mInfo, &mComment, packet) == 0) {
            mVorbis = true;
            mHeaders = 2;
            return true;
        }
        const unsigned char* head = packet->packet;
        if (packet->bytes < 19 || std::memcmp(head, "OpusHead", 8) != 0) {
            return false;
        }
        mHeaders = 1;
        mPreskip = std::int64_t(ReadNumber(head + 10, 2, false));
        const long rate = long(ReadNumber(head + 12, 4, false));
        // The lowest rate libsndfile decodes at that is not below the input's.
        mRateFactor = rate > 24000 ? 1 : rate > 16000 ? 2 : rate > 12000 ? 3 : rate > 8000 ? 4 : 6;
        return true;
    }

    // Whether the packet is a header; false where the stream's headers are damaged.
    bool Header(ogg_packet* packet)
    {
        --mHeaders;
        return !mVorbis || vorbis_synthesis_headerin(&mInfo, &mComment, packet) == 0;
    }
    bool InHeaders() const { return mHeaders > 0; }

    // The samples the packet adds, in granule units: a Vorbis packet's decoded block overlaps the one
    // before it by half, and the first after a start or a hole adds none.
    std::int64_t Samples(ogg_packet* packet)
    {
        if (!mVorbis) {
            return std::max(opus_packet_get_nb_samples(packet->packet, opus_int32(packet->bytes), 48000), 0);
        }
        const long block = vorbis_packet_blocksize(&mInfo, packet);
        if (block < 0) {
            return 0;
        }
        const std::int64_t samples = mLastBlock >= 0 ? (mLastBlock + block) / 4 : 0;
        mLastBlock = block;
        return samples;
    }
    void Restart() { mLastBlock = -1; }

    // The frames libsndfile gives from the start of its stream (the granule position start, where its
    // first page's samples begin) up to granule position at: Opus's at a lower rate, the samples before
    // its pre-skip left out.
    std::int64_t LibraryFrames(std::int64_t start, std::int64_t at) const
    {
        if (mVorbis) {
            return at - start;
        }
        return (at - start) / mRateFactor - std::max<std::int64_t>(mPreskip - start, 0) / mRateFactor;
    }
    // Frames of the output's rate in so many granule units.
    std::int64_t Frames(std::int64_t granules) const { return mVorbis ? granules : granules / mRateFactor; }

private:
    vorbis_info mInfo{};
    vorbis_comment mComment{};
    bool mVorbis = false;
    int mHeaders = 0;
    long mLastBlock = -1;
    std::int64_t mPreskip = 0;
    int mRateFactor = 1;
};

// The walk: each page of the stream, its packets counted, holes resolved at the first granule position
// after them.
class Walk {
public:
    Walk(int fd, FileOffset start, FileOffset end) : mPages(fd, start, end), mFd(fd), mEnd(end) {}
    ~Walk()
    {
        if (mStreamOpen) {
            ogg_stream_clear(&mStream);
        }
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    OggReading Run()
    {
        Page page;
        while (!mEnded && mPages.Next(&page)) {
            if (!mStreamOpen) {
                if (!Begin(page)) {
                    return {};
                }
                continue;
            }
            if (ogg_page_serialno(&page.page) != mStream.serialno) {
                continue;
            }
            if (!mFailed) {
                TakePage(page);
            }
        }
        if (mFailed) {
            return {};
        }
        NameWhatFollows();
        return mReading;
    }

private:
    bool Begin(Page& page)
    {
        if (!ogg_page_bos(&page.page)) {
            return false;
        }
        ogg_stream_init(&mStream, ogg_page_serialno(&page.page));
        mStreamOpen = true;
        mLastPageEnd = FileOffset(page.at + page.page.header_len + page.page.body_len);
        mLastPageNumber = ogg_page_pageno(&page.page);
        ogg_packet packet{};
        return ogg_stream_pagein(&mStream, &page.page) == 0 && ogg_stream_packetout(&mStream, &packet) == 1 &&
               mCodec.First(&packet);
    }

    void TakePage(Page& page)
    {
        if (!mHole && page.skippedFrom && mHeadersDone) {
            mHoleAt = *page.skippedFrom;
        }
        mLastPageEnd = FileOffset(page.at + page.page.header_len + page.page.body_len);
        mLastPageNumber = ogg_page_pageno(&page.page);
        mEnded = ogg_page_eos(&page.page) != 0;
        ogg_stream_pagein(&mStream, &page.page);
        std::int64_t samples = 0; // of this page's packets
        bool completed = false;
        for (ogg_packet packet{};;) {
            const int got = ogg_stream_packetout(&mStream, &packet);
            if (got == 0) {
                break;
            } else if (got < 0) {
                StartHole(page);
                samples = 0;
                continue;
            }
            if (mCodec.InHeaders()) {
                mFailed = !mCodec.Header(&packet);
                mHeadersDone = !mCodec.InHeaders();
                continue;
            }
            completed = true;
            samples += mCodec.Samples(&packet);
        }
        mSinceHole += samples;
        const std::int64_t granule = ogg_page_granulepos(&page.page);
        if (completed && granule >= 0) {
            AtGranule(granule, samples);
        }
    }

    // A hole before the page: where the stream stood before it (its start, where it came before any
    // page of audio).
    void StartHole(const Page& page)
    {
        if (!mHeadersDone) {
            mFailed = true; // libsndfile refuses headers with a hole in them
            return;
        }
        if (!mHole) {
            mHole = OggHole{mHoleAt.value_or(page.at)};
            mHoleFrom = mTime.value_or(0);
            mSinceHole = 0;
        }
        mCodec.Restart();
    }

    // The page's last packet ends at granule; samples are the page's own.
    void AtGranule(std::int64_t granule, std::int64_t samples)
    {
        if (!mLibraryStart) {
            // libsndfile's start: the first page's granule position less the samples of its packets.
            mLibraryStart = granule - samples;
            mOrigin = mHole ? 0 : *mLibraryStart;
        }
        if (mHole) {
            const std::int64_t resumed = granule - mSinceHole;
            if (resumed > mHoleFrom && mEnded) {
                LeaveOut(granule);
            } else if (resumed > mHoleFrom) {
                EndHole(resumed);
            }
            mHole.reset();
        }
        mHoleAt.reset();
        mTime = granule;
    }

    // A hole resolved where the stream goes on, at granule position resumed.
    void EndHole(std::int64_t resumed)
    {
        OggHole hole = *mHole;
        if (!mTime) {
            // Before libsndfile's first frame, which the stream's start, at 0, comes before.
            hole.frames = mCodec.LibraryFrames(0, resumed);
            hole.lengthChange = hole.frames;
        } else {
            hole.libraryFrame = mCodec.LibraryFrames(*mLibraryStart, mHoleFrom) - mLost;
            hole.frame = mCodec.LibraryFrames(mOrigin, mHoleFrom);
            hole.frames = mCodec.Frames(resumed - mHoleFrom);
            mLost += hole.frames;
        }
        mReading.holes.push_back(hole);
    }

    // A hole before the stream's last page, which ends at granule: libsndfile gives every sample of its
    // packets, its end's padding too, so its frames' time is not known; those lost are left out.
    void LeaveOut(std::int64_t granule)
    {
        OggHole hole = *mHole;
        hole.silenced = false;
        // libsndfile's frames (up to its length, which it takes from its first page and the last) and the
        // silence before them; the stream's own from its start, at 0 where the hole came before any page.
        const std::int64_t length = mCodec.LibraryFrames(*mLibraryStart, granule);
        const std::int64_t given = mTime ? mCodec.LibraryFrames(*mLibraryStart, mHoleFrom) - mLost : 0;
        const std::int64_t library = std::min(given + mCodec.Frames(mSinceHole), length);
        const std::int64_t rendered = library + mLost;
        hole.frame = mTime ? mCodec.LibraryFrames(mOrigin, mHoleFrom) : 0;
        hole.frames =
            std::max<std::int64_t>(mCodec.LibraryFrames(mTime ? mOrigin : 0, granule) - rendered, 0);
        hole.lengthChange = library - length;
        if (hole.frames > 0) {
            mReading.holes.push_back(hole);
        }
    }

    // After the last page: a damaged last page, whose header still says where it ends, is a hole that
    // ends there; other bytes that are neither tags nor a page are named.
    void NameWhatFollows()
    {
        const std::optional<FileOffset> skipped = mPages.SkippedAtEnd();
        if (!mEnded && skipped && mHeadersDone && LastPageLost(*skipped)) {
            return;
        }
        const FileOffset from = TagsEndFrom(mFd, mLastPageEnd, mEnd);
        if (from < mEnd && !HoldsPageCapture(from)) {
            mReading.unreadAt = from;
            mReading.unreadBytes = mEnd - from;
        }
    }

    // Whether the bytes from at hold the header of the stream's next page, which the walk skipped, whose
    // granule position is past the last one: then a hole up to it. Its version, serial number and page
    // number tell it, also where a byte of its capture pattern is damaged.
    bool LastPageLost(FileOffset at)
    {
        unsigned char header[27];
        if (pread(mFd, header, sizeof header, at.Bytes()) != ssize_t(sizeof header) || header[4] != 0) {
            return false;
        }
        int changed = 0;
        for (int k = 0; k < 4; ++k) {
            changed += header[k] != std::uint8_t("OggS"[k]);
        }
        if (changed > 1) {
            return false;
        }
        const auto number = [&header](int from, int bytes) {
            return ReadNumber(header + from, bytes, false);
        };
        // The most samples a page's packets add, one packet to a lacing value at the most: a Vorbis
        // packet adds up to 4096, an Opus one up to 5760 (120 ms at 48 kHz). A damaged granule position
        // past that is none, where it would make a hole of any length.
        constexpr std::int64_t kMostPacketSamples = 5760;
        const std::int64_t granule = std::int64_t(number(6, 8)), from = mTime.value_or(0);
        if (long(number(14, 4)) != mStream.serialno || long(number(18, 4)) != mLastPageNumber + 1 ||
            granule <= from || granule - from > std::int64_t(header[26]) * kMostPacketSamples) {
            return false;
        }
        mHole = OggHole{at};
        mHoleFrom = mTime.value_or(0);
        EndHole(granule); // libsndfile gives no length then, its search for the last page ending at it
        return true;
    }

    // Whether "OggS" stands among the bytes from at to the end: a page cut short, or another stream's.
    bool HoldsPageCapture(FileOffset at) const
    {
        std::vector<char> bytes(std::size_t(std::min<std::int64_t>(mEnd - at, kReadBytes)) + 3);
        for (FileOffset from = at; from < mEnd; from += kReadBytes) {
            const ssize_t got = pread(mFd, bytes.data(), bytes.size(), from.Bytes());
            if (got >= 4 &&
                std::search(bytes.begin(), bytes.begin() + got, "OggS", "OggS" + 4) != bytes.begin() + got) {
                return true;
            }
        }
        return false;
    }

    Pages mPages;
    int mFd;
    FileOffset mEnd;
    ogg_stream_state mStream{};
    bool mStreamOpen = false;
    Codec mCodec;
    bool mHeadersDone = false;
    bool mFailed = false;
    bool mEnded = false; // the stream's last page read
    FileOffset mLastPageEnd;
    long mLastPageNumber = 0;
    std::optional<FileOffset> mHoleAt;         // where bytes were skipped since the last whole page
    std::optional<OggHole> mHole;              // a hole not yet resolved
    std::int64_t mHoleFrom = 0;                // the granule position it starts at
    std::int64_t mSinceHole = 0;               // the samples of the packets after it
    std::optional<std::int64_t> mTime;         // the last granule position
    std::optional<std::int64_t> mLibraryStart; // where libsndfile's frames start, in granule units
    std::int64_t mOrigin = 0;                  // where the output's frames start, in granule units
    std::int64_t mLost = 0;                    // the frames libsndfile left out before
    OggReading mReading;
};

} // namespace

OggReading OggReadingOf(int fd, FileOffset start, FileOffset end)
{
    return Walk(fd, start, end).Run();
}
