// VOC blocks: the samples of blocks that carry them on joined, behind a block of type 9 the view makes.
#include "tools/reader/VocBlocks.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

// The block at of a file that ends at fileEnd; none where the file ends in its header.
std::optional<VocBlock> VocBlockAt(ContainerFd fd, ContainerOffset at, ContainerOffset fileEnd)
{
    const std::optional<std::uint64_t> type = fd.NumberAt(at, 1, false);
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

} // namespace

std::optional<DataChunk> VocData(ContainerFd fd, ContainerOffset end)
{
    const std::optional<std::uint64_t> first = fd.NumberAt(ContainerOffset(20), 2, false);
    if (!first || *first < kVocMagic.size() || std::int64_t(*first) > end.Bytes()) {
        return std::nullopt;
    }
    // The file's header, then the block the view makes, then the samples, then the end the view makes.
    const ViewOffset madeAt = fd.InView(ContainerOffset(std::int64_t(*first)));
    DataChunk data;
    data.start = madeAt + std::int64_t(kVocMadeBlock);
    data.pieces = {ViewPiece::OfFile(ViewOffset(0), fd.InFile(ContainerOffset(0)), madeAt.Bytes()),
                   ViewPiece::Made(madeAt, 0, std::int64_t(kVocMadeBlock))};
    std::optional<VocFormat> format;
    std::optional<std::uint32_t> extended; // a block of type 8's, for the block of type 1 after it
    std::uint64_t declared = 0;
    bool certain = false; // that the blocks from at on are ones, whatever their samples hold
    ContainerOffset at{std::int64_t(*first)};
    for (std::size_t blocks = 0; at < end; ++blocks) {
        std::optional<VocBlock> block = VocBlockAt(fd, at, end);
        if (!block || block->type == kVocEnd) {
            break; // the end, or a header cut short
        }
        if (!certain &&
            (block->type == kVocSamples || block->type == kVocMore || block->type == kVocFormatted) &&
            block->end <= end) {
            block->end = VocSamplesEnd(fd, block->end, end);
            block->held = block->Bytes();
            certain = true;
        }
        at = block->body + std::int64_t(block->held);
        const std::optional<std::uint32_t> before = std::exchange(extended, std::nullopt);
        std::uint64_t lead = 0;
        if (blocks == kVocMaxBlocks) {
            data.refused = " is not read: it holds more than " + std::to_string(kVocMaxBlocks) + " blocks";
            return data;
        } else if (block->type == kVocExtended) {
            extended = block->size >= 4 ? fd.NumberAt(block->body, 4, false) : std::nullopt;
            continue;
        } else if (block->type == kVocMarker || block->type == kVocText) {
            continue;
        } else if (block->type == kVocSamples || block->type == kVocFormatted) {
            lead = block->type == kVocFormatted ? kVocFormatBytes : 2;
            const std::optional<VocFormat> blockFormat = VocBlockFormat(fd, *block, before);
            if (!blockFormat && !format) {
                return std::nullopt;
            } else if (!blockFormat) {
                declared += block->Bytes() - std::min(block->Bytes(), lead);
                break; // cut short in the block's format
            }
            data.refused = before && block->type == kVocSamples ? VocCodingsClash(fd, *block, *before) : "";
            if (data.refused.empty()) {
                data.refused = VocFormatRefusal(*blockFormat);
            }
            if (data.refused.empty() && format) {
                data.refused = VocFormatChange(*format, *blockFormat, block->type);
            }
            if (!data.refused.empty()) {
                return data;
            }
            format = blockFormat;
        } else if (!format) {
            return std::nullopt;
        } else if (block->type != kVocMore) {
            data.refused = VocKindRefusal(block->type);
            return data;
        }
        declared += block->Bytes() - lead;
        data.pieces.push_back(ViewPiece::OfFile(ViewEnd(data.pieces),
                                                fd.InFile(block->body + std::int64_t(lead)),
                                                std::int64_t(block->held - lead)));
    }
    if (!format) {
        return std::nullopt;
    }
    data.samplesEnd = ViewEnd(data.pieces);
    data.bytes = declared;
    data.made = VocMadeBlock(*format, std::uint64_t(*data.samplesEnd - data.start));
    data.pieces.push_back(ViewPiece::Made(*data.samplesEnd, kVocMadeBlock, 1));
    return data;
}
