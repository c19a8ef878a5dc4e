// The slots in time of an MPEG stream's frames, for the frames a decoder gives.
#include "tools/reader/MpegSlots.h"

#include <algorithm>

// Finds the slot in time of a frame from its byte offset. PlaceOf counts on from the last answer
// while frames are asked for in order; after a jump it takes the run from RunAt and walks it frame
// by frame. The walk's result is kept by reference, so start must outlive this object.
MpegSlots::MpegSlots(int fd, FileOffset end, const MpegStart& start)
    : mStart(start), mFile(fd, end, start.freeBytes)
{
}

std::optional<MpegSlots::Run> MpegSlots::RunAt(FileOffset at) const
{
    const std::vector<MpegResume>& resumes = mStart.resumes;
    // Needs resumes sorted by at. With resumes at 1000 and 5000, byte 1000 belongs to the first's
    // run, byte 999 to the one before it.
    const auto after = std::upper_bound(resumes.begin(), resumes.end(), at,
                                        [](FileOffset byte, const MpegResume& r) { return byte < r.at; });
    if (after == resumes.begin()) {
        return at >= mStart.decoded
                   ? std::optional<Run>(
                         Run{mStart.decoded, 0, resumes.empty() ? mStart.end : resumes.front().gap})
                   : std::nullopt;
    }
    const MpegResume& resume = *std::prev(after);
    return Run{resume.at, resume.slot, after == resumes.end() ? mStart.end : after->gap};
}

std::optional<MpegSlots::Place> MpegSlots::PlaceOf(FileOffset at)
{
    const std::optional<MpegFrame> frame = mFile.FrameAt(at);
    if (!frame) {
        return std::nullopt;
    }
    // A resume can start right where the last frame ends, with lost frames' slots between; the
    // test against mRunEnd then leaves the slot to RunAt.
    if (mNext && at == *mNext && at < mRunEnd) {
        ++mSlot;
        mNext = at + frame->bytes;
        return Place{mSlot, *mNext};
    }
    const std::optional<Run> run = RunAt(at);
    if (!run || at >= run->end) {
        return std::nullopt;
    }
    // The decoder went on in the run's middle: its frames are walked up to at.
    FileOffset walked = run->at;
    std::uint64_t slot = run->slot;
    while (walked < at) {
        const std::optional<MpegFrame> before = mFile.FrameAt(walked);
        if (!before) {
            return std::nullopt;
        }
        walked += before->bytes;
        ++slot;
    }
    // The walk stepped over at, which lies inside a frame of the run.
    if (walked != at) {
        return std::nullopt;
    }
    mSlot = slot;
    mNext = at + frame->bytes;
    mRunEnd = run->end;
    return Place{mSlot, *mNext};
}

bool MpegSlots::Lost(std::uint64_t slot) const
{
    if (slot + mStart.lostAtEnd >= mStart.slots) {
        return slot < mStart.slots;
    }
    return std::any_of(mStart.resumes.begin(), mStart.resumes.end(), [slot](const MpegResume& resume) {
        // A resume in slot 10 with 2 lost covers slots 8 and 9.
        return slot < resume.slot && slot + resume.lost >= resume.slot;
    });
}
