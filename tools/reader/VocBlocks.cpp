// VOC blocks: the samples of blocks that carry them on joined, behind a block of type 9 the view makes.
#include "tools/reader/VocBlocks.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/reader/BytesAfterAudio.h"
#include "tools/reader/HeaderNumbers.h"
#include "tools/reader/VocChain.h"
#include "tools/reader/VocKinds.h"

namespace {

// The view's own block of type 9 before the samples, its format, and the 0 that ends the list.
constexpr std::size_t kVocMadeBlock = kVocBlockHeader + kVocFormatBytes;

// The format of a block's samples, as the block gives it.
struct VocFormat {
    std::uint32_t rate = 0;
    std::uint32_t bits = 0;
    std::uint32_t channels = 0;
    std::uint32_t coding = 0;
};
// What two blocks must share for the second to carry the first's samples on, as a refusal names it.
struct VocFormatField {
    std::uint32_t VocFormat::*field;
    const char* name;
    const char* unit; // after the number; nullptr for a coding, named by kVocCodings
};
constexpr VocFormatField kVocJoinedBy[] = {
    {&VocFormat::rate, "rate", " Hz"},
    {&VocFormat::bits, "bits", ""},
    {&VocFormat::channels, "channels", ""},
    {&VocFormat::coding, "coding", nullptr},
};

// Why samples of the format are not rendered, after the file's name; "" where they are. The view's block
// of type 9 holds at most 255 channels, where a block of type 8 gives as many as 256.
std::string VocFormatRefusal(const VocFormat& format)
{
    const VocCoding* coding = FindVocCoding(format.coding);
    if (!coding || !coding->rendered) {
        return " is not read: its samples are " + VocCodingName(format.coding) +
               ", which ostrel-host does not render";
    }
    if (format.channels < 1 || format.channels > 255) {
        return " is not read: its samples are of " + std::to_string(format.channels) +
               " channels, which ostrel-host does not render";
    }
    return "";
}

// A block, its size as its header declares it, and where its bytes end: where that size says, or, for the
// first block of samples, where the search for what follows them finds (VocSamplesEnd).
struct VocBlock {
    int type = kVocEnd;
    ContainerOffset body;
    std::uint64_t size = 0;
    ContainerOffset end;    // past the file's end in a block cut short
    std::uint64_t held = 0; // of its bytes, those in the file

    std::uint64_t Bytes() const { return std::uint64_t(end - body); }
};

// The block at of a file that ends at fileEnd; none where the file ends in its header. The end's 0 is
// a block of its type alone, which no size follows.
std::optional<VocBlock> VocBlockAt(ContainerFd fd, ContainerOffset at, ContainerOffset fileEnd)
{
    const std::optional<std::uint64_t> type = fd.NumberAt(at, 1, false);
    if (type == std::uint64_t(kVocEnd)) {
        return VocBlock{kVocEnd, at + 1, 0, at + 1, 0};
    }
    const std::optional<std::uint64_t> size = fd.NumberAt(at + 1, 3, false);
    if (!type || !size) {
        return std::nullopt;
    }
    const ContainerOffset body = at + kVocBlockHeader;
    const ContainerOffset end = body + std::int64_t(*size);
    return VocBlock{int(*type), body, *size, end, std::uint64_t(std::min(end, fileEnd) - body)};
}

// The format of a block of type 1 whose lead bytes are lead, after the block of type 8 extended (if
// any). The rates are those the library gives a file of one block.
VocFormat VocType1Format(const unsigned char* lead, const std::optional<std::uint32_t>& extended)
{
    VocFormat format{std::uint32_t(1000000 / (256 - lead[0])), 0, 1, lead[1]};
    if (extended) {
        format.channels = ((*extended >> 24) & 0xFF) + 1;
        format.coding = (*extended >> 16) & 0xFF;
        format.rate =
            std::uint32_t(256000000 / ((65536 - (*extended & 0xFFFF)) * std::uint64_t(format.channels)));
    }
    const VocCoding* coding = FindVocCoding(format.coding);
    format.bits = coding ? coding->bits : 0;
    return format;
}

// The format of the samples of a block of type 1 or 9; none where the file ends in its lead bytes.
std::optional<VocFormat> VocBlockFormat(ContainerFd fd, const VocBlock& block,
                                        const std::optional<std::uint32_t>& extended)
{
    unsigned char lead[kVocFormatBytes] = {};
    const std::size_t bytes = block.type == kVocFormatted ? kVocFormatBytes : 2;
    if (block.held < bytes || fd.Read(lead, bytes, block.body) != ssize_t(bytes)) {
        return std::nullopt;
    }
    if (block.type != kVocFormatted) {
        return VocType1Format(lead, extended);
    }
    return VocFormat{std::uint32_t(ReadNumber(lead, 4, false)), lead[4], lead[5],
                     std::uint32_t(ReadNumber(lead + 6, 2, false))};
}

// Why the samples of a block of type 1 after a block of type 8 (extended) are not rendered, after the
// file's name, where the two blocks give other codings; "" where they give the same. Readers differ on
// which one counts: sox and the library read the coding of the block of type 1, and 8-bit samples as
// 16-bit ones by that of the block of type 8 would be noise.
std::string VocCodingsClash(ContainerFd fd, const VocBlock& block, std::uint32_t extended)
{
    const std::uint32_t given = (extended >> 16) & 0xFF;
    const std::optional<std::uint64_t> own = fd.NumberAt(block.body + 1, 1, false);
    if (!own || *own == given) {
        return "";
    }
    return " is not read: its samples are " + VocCodingName(given) + " by a block of type 8 but " +
           VocCodingName(std::uint32_t(*own)) +
           " by the block of type 1 after it, which ostrel-host does not render";
}

// A field's value as a refusal names it.
std::string VocFieldText(const VocFormatField& field, std::uint32_t value)
{
    return field.unit ? std::to_string(value) + field.unit : VocCodingName(value);
}

// Why samples of format first do not go on in a block of the type whose format is next, naming each
// field that differs, after the file's name; "" where none does.
std::string VocFormatChange(const VocFormat& first, const VocFormat& next, int type)
{
    std::string changes;
    for (const VocFormatField& f : kVocJoinedBy) {
        if (first.*f.field != next.*f.field) {
            changes += (changes.empty() ? "" : ", ") + std::string(f.name) + " " +
                       VocFieldText(f, next.*f.field) + " after " + VocFieldText(f, first.*f.field);
        }
    }
    return changes.empty() ? ""
                           : " is not read: its samples go on in a block of type " + std::to_string(type) +
                                 " in another format (" + changes + "), which ostrel-host does not render";
}

// Why samples do not go on in a block of the type, which neither carries nor gives samples, after the
// file's name.
std::string VocKindRefusal(int type)
{
    const VocKind* kind = FindVocKind(type);
    const std::string block = kind && kind->refusedAs ? std::string("a block ") + kind->refusedAs +
                                                            " (type " + std::to_string(type) + ")"
                                                      : "a block of type " + std::to_string(type);
    return " is not read: its samples go on in " + block + ", which ostrel-host does not render";
}

// The block of type 9 that the view shows before samples of format of which held bytes are in the file,
// and the end after them: the bits are the coding's, which sox reads by, where the library would read
// by the bits. A size too large for the block's 3 bytes is shown as the largest, which the library
// reads on past all the same.
std::vector<unsigned char> VocMadeBlock(const VocFormat& format, std::uint64_t held)
{
    const std::uint64_t size = std::min<std::uint64_t>(kVocFormatBytes + held, 0xFFFFFF);
    std::vector<unsigned char> made(kVocMadeBlock + 1, kVocEnd);
    const auto put = [&made](std::size_t at, std::uint64_t value, int bytes) {
        for (int k = 0; k < bytes; ++k) {
            made[at + std::size_t(k)] = static_cast<unsigned char>(value >> (8 * k));
        }
    };
    made[0] = kVocFormatted;
    put(1, size, 3);
    put(kVocBlockHeader, format.rate, 4);
    put(kVocBlockHeader + 4, FindVocCoding(format.coding)->bits, 1);
    put(kVocBlockHeader + 5, format.channels, 1);
    put(kVocBlockHeader + 6, format.coding, 2);
    return made;
}

// Where the view that pieces lay out ends.
ViewOffset ViewEnd(const std::vector<ViewPiece>& pieces)
{
    return pieces.back().at + pieces.back().bytes;
}

// The samples of a file's blocks joined into one, as the view shows them, block by block.
class VocJoin {
public:
    // What a block taken in leads to: the next block, the samples' end, a refusal, or the file left to
    // the library as it is.
    enum class Then { kNext, kStop, kRefused, kLibrary };

    // The view of a file that ends at fileEnd, whose blocks start at first: its header, then the view's
    // own block of type 9.
    VocJoin(ContainerFd fd, ContainerOffset fileEnd, ContainerOffset first) : mFd(fd), mFileEnd(fileEnd)
    {
        const ViewOffset madeAt = fd.InView(first);
        mData.start = madeAt + std::int64_t(kVocMadeBlock);
        mData.pieces = {ViewPiece::OfFile(ViewOffset(0), fd.InFile(ContainerOffset(0)), madeAt.Bytes()),
                        ViewPiece::Made(madeAt, 0, std::int64_t(kVocMadeBlock))};
    }

    // Takes in the block, whose end the first block of samples' search may move on.
    Then Take(VocBlock* block)
    {
        FindSamplesEnd(block);
        const std::optional<std::uint32_t> before = std::exchange(mExtended, std::nullopt);
        switch (block->type) {
        case kVocExtended:
            mExtended = block->size >= 4 ? mFd.NumberAt(block->body, 4, false) : std::nullopt;
            return Then::kNext;
        case kVocMarker:
        case kVocText:
            return Then::kNext;
        case kVocSamples:
        case kVocFormatted:
            return TakeSamples(*block, before);
        default:
            return TakeOther(*block);
        }
    }

    // The blocks end at the end's 0 at at: what follows it is no audio. Tags there are walked past by
    // their own sizes; other bytes are named, from where they start to the file's end.
    void EndAt(ContainerOffset at)
    {
        if (const std::optional<ContainerOffset> other = VocUntaggedAfter(mFd, at, mFileEnd)) {
            const std::int64_t bytes = mFileEnd - *other;
            mData.warnings.push_back(NotReadAsAudio(bytes, mFd.InFile(*other),
                                                    std::string(bytes == 1 ? "it follows" : "they follow") +
                                                        " the 0 that ends its blocks"));
        }
    }

    // The file refused: why a block taken in refused it, or why, after the file's name.
    DataChunk Refusal(std::string why = "")
    {
        if (!why.empty()) {
            mData.refused = std::move(why);
        }
        return std::move(mData);
    }

    // The samples joined, and the end after them; none where no block held any.
    std::optional<DataChunk> Joined()
    {
        if (!mFormat) {
            return std::nullopt;
        }
        mData.samplesEnd = ViewEnd(mData.pieces);
        mData.bytes = mDeclared;
        mData.made = VocMadeBlock(*mFormat, std::uint64_t(*mData.samplesEnd - mData.start));
        mData.pieces.push_back(ViewPiece::Made(*mData.samplesEnd, kVocMadeBlock, 1));
        return std::move(mData);
    }

private:
    // Where the first block of samples whose size ends in the file ends, by what follows it
    // (VocSamplesEnd); the blocks after it are then followed by their sizes.
    void FindSamplesEnd(VocBlock* block)
    {
        if (mCertain ||
            !(block->type == kVocSamples || block->type == kVocMore || block->type == kVocFormatted) ||
            block->end > mFileEnd) {
            return;
        }
        block->end = VocSamplesEnd(mFd, block->end, mFileEnd, FindVocKind(block->type)->shortBy);
        block->held = block->Bytes();
        mCertain = true;
    }

    // A block of type 1 or 9, whose format the samples before it must have (before: a block of type 8's
    // just before it).
    Then TakeSamples(const VocBlock& block, const std::optional<std::uint32_t>& before)
    {
        const std::uint64_t lead = block.type == kVocFormatted ? kVocFormatBytes : 2;
        const std::optional<VocFormat> format = VocBlockFormat(mFd, block, before);
        if (!format && !mFormat) {
            return Then::kLibrary;
        } else if (!format) {
            mDeclared += block.Bytes() - std::min(block.Bytes(), lead);
            return Then::kStop; // cut short in the block's format
        }
        mData.refused = before && block.type == kVocSamples ? VocCodingsClash(mFd, block, *before) : "";
        if (mData.refused.empty()) {
            mData.refused = VocFormatRefusal(*format);
        }
        if (mData.refused.empty() && mFormat) {
            mData.refused = VocFormatChange(*mFormat, *format, block.type);
        }
        if (!mData.refused.empty()) {
            return Then::kRefused;
        }
        mFormat = format;
        Join(block, lead);
        return Then::kNext;
    }

    // A block that carries samples on, or one that samples cannot go on in.
    Then TakeOther(const VocBlock& block)
    {
        if (!mFormat) {
            return Then::kLibrary;
        } else if (block.type != kVocMore) {
            mData.refused = VocKindRefusal(block.type);
            return Then::kRefused;
        }
        Join(block, 0);
        return Then::kNext;
    }

    // The block's samples, after its lead bytes, go on in the view.
    void Join(const VocBlock& block, std::uint64_t lead)
    {
        mDeclared += block.Bytes() - lead;
        mData.pieces.push_back(ViewPiece::OfFile(ViewEnd(mData.pieces),
                                                 mFd.InFile(block.body + std::int64_t(lead)),
                                                 std::int64_t(block.held - lead)));
    }

    ContainerFd mFd;
    ContainerOffset mFileEnd;
    DataChunk mData;
    std::optional<VocFormat> mFormat;       // of the first samples
    std::optional<std::uint32_t> mExtended; // a block of type 8's, for the block of type 1 after it
    std::uint64_t mDeclared = 0;            // the samples' bytes the blocks declare
    bool mCertain = false; // that the blocks from here on are ones, whatever their samples hold
};

} // namespace

std::optional<DataChunk> VocData(ContainerFd fd, ContainerOffset end)
{
    const std::optional<std::uint64_t> first = fd.NumberAt(ContainerOffset(20), 2, false);
    if (!first || *first < kVocMagic.size() || std::int64_t(*first) > end.Bytes()) {
        return std::nullopt;
    }
    ContainerOffset at{std::int64_t(*first)};
    VocJoin join(fd, end, at);
    for (std::size_t blocks = 0; at < end; ++blocks) {
        std::optional<VocBlock> block = VocBlockAt(fd, at, end);
        if (!block) {
            break; // a header cut short
        } else if (block->type == kVocEnd) {
            join.EndAt(at);
            break;
        } else if (blocks == kVocMaxBlocks) {
            return join.Refusal(" is not read: it holds more than " + std::to_string(kVocMaxBlocks) +
                                " blocks");
        }
        const VocJoin::Then then = join.Take(&*block);
        if (then == VocJoin::Then::kLibrary) {
            return std::nullopt;
        } else if (then == VocJoin::Then::kRefused) {
            return join.Refusal();
        } else if (then == VocJoin::Then::kStop) {
            break;
        }
        at = std::min(block->end, end);
    }
    return join.Joined();
}
