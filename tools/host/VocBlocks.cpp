// VOC blocks: the samples of blocks that carry them on joined, behind a block of type 9 the view makes.
#include "tools/host/VocBlocks.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tools/host/HeaderNumbers.h"

namespace {

// The blocks after the first of samples looked at: far more than a file holds (a VOC file of blocks of
// 2 KB would hold 8 GB), and few enough that the list of those joined never fills the memory.
constexpr std::size_t kMaxBlocks = std::size_t(1) << 22;
// The last bytes of a file looked through for blocks after samples whose size does not end them: about
// the largest block that a 3-byte size gives.
constexpr off_t kTailBytes = 16 * 1024 * 1024;

// VOC: after a header whose bytes 20 and 21 say where they start, blocks of a one-byte type and a 3-byte
// size, up to one of type 0. Samples come in blocks of type 9, after 12 bytes of their format, or of
// type 1, after two bytes of the rate's time constant and the coding of mono samples, which a block of
// type 8 just before it (4 bytes) replaces with a 16-bit constant, the coding (the same, or the file is
// refused) and the channels less one. Blocks of type 2 carry the samples on; markers (4) and text (5)
// carry no audio; silence (3) and repeats (6 and 7) the view cannot join to samples.
enum VocType {
    kVocEnd = 0,
    kVocSamples = 1,
    kVocMore = 2,
    kVocSilence = 3,
    kVocMarker = 4,
    kVocText = 5,
    kVocRepeat = 6,
    kVocRepeatEnd = 7,
    kVocExtended = 8,
    kVocFormatted = 9
};
constexpr int kVocBlockHeader = 4;
// A block of type 9's format: the rate (4 bytes), bits, channels and coding (2 bytes), then 4 reserved
// bytes.
constexpr std::size_t kVocFormatBytes = 12;
// The view's own block of type 9 before the samples, its format, and the 0 that ends the list.
constexpr std::size_t kVocMadeBlock = kVocBlockHeader + kVocFormatBytes;
// The largest body a block's 3-byte size gives.
constexpr std::uint64_t kVocMostBytes = 0xFFFFFF;

// One row per block type that the reader knows: the sizes its body may have, where in it a coding
// stands (a number of kVocCodings), and, for a block that samples cannot go on in, what a refusal
// calls it. Bytes of another type or size after samples are no block: writers' sizes may fall short of
// their samples (sox's 16-bit blocks of type 9 by 8 bytes), so such bytes are samples (VocSamplesEnd).
struct VocKind {
    int type;
    std::uint64_t least; // of the body's bytes
    std::uint64_t most;
    int codingAt;          // in the body; -1 for none
    int codingBytes;       // of the coding's number
    const char* refusedAs; // nullptr where samples may go on after it
};
constexpr VocKind kVocKinds[] = {
    {kVocSamples, 2, kVocMostBytes, 1, 1, nullptr},
    {kVocMore, 0, kVocMostBytes, -1, 0, nullptr},
    {kVocSilence, 3, 3, -1, 0, "of silence"},
    {kVocMarker, 2, 2, -1, 0, nullptr},
    {kVocText, 1, kVocMostBytes, -1, 0, nullptr},
    {kVocRepeat, 2, 2, -1, 0, "that starts a repeat"},
    {kVocRepeatEnd, 0, 0, -1, 0, "that ends a repeat"},
    {kVocExtended, 4, 4, 2, 1, nullptr},
    {kVocFormatted, kVocFormatBytes, kVocMostBytes, 6, 2, nullptr},
};

const VocKind* FindVocKind(int type)
{
    const auto row = std::ranges::find(kVocKinds, type, &VocKind::type);
    return row == std::end(kVocKinds) ? nullptr : row;
}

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

// The codings a block may give, by their number (a byte in a block of type 1 or 8, two in one of type 9),
// whether the library decodes them as sox does, and the bits of a sample, by which the library reads a
// block of type 9. It decodes none of Creative's ADPCM: it refuses them in a block of type 9 and reads
// them in one of type 1 as 8-bit PCM.
struct VocCoding {
    std::uint32_t number;
    const char* name;
    bool rendered;
    std::uint32_t bits; // of the samples rendered
};
constexpr VocCoding kVocCodings[] = {
    {0x0000, "8-bit unsigned PCM", true, 8},
    {0x0001, "Creative 4-bit ADPCM", false, 0},
    {0x0002, "Creative 2.6-bit ADPCM", false, 0},
    {0x0003, "Creative 2-bit ADPCM", false, 0},
    {0x0004, "16-bit signed PCM", true, 16},
    {0x0006, "A-law", true, 8},
    {0x0007, "u-law", true, 8},
    {0x0200, "Creative 16-bit-to-4-bit ADPCM", false, 0},
};

const VocCoding* FindVocCoding(std::uint32_t number)
{
    const auto row = std::ranges::find(kVocCodings, number, &VocCoding::number);
    return row == std::end(kVocCodings) ? nullptr : row;
}

// The coding of the number as a message names it.
std::string VocCodingName(std::uint32_t number)
{
    const VocCoding* coding = FindVocCoding(number);
    return coding ? coding->name : "in an unknown coding (" + std::to_string(number) + ")";
}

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

struct VocBlock {
    int type = kVocEnd;
    off_t body = 0;
    std::uint64_t size = 0; // as declared
    std::uint64_t held = 0; // of those in the file
};

// The block at; none where the file ends in its header.
std::optional<VocBlock> VocBlockAt(ContainerFd fd, off_t at, off_t length)
{
    const std::optional<std::uint64_t> type = fd.NumberAt(at, 1, false);
    const std::optional<std::uint64_t> size = fd.NumberAt(at + 1, 3, false);
    if (!type || !size) {
        return std::nullopt;
    }
    const off_t body = at + kVocBlockHeader;
    return VocBlock{int(*type), body, *size, std::min<std::uint64_t>(*size, std::uint64_t(length - body))};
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

// Where a chain of blocks leads from one of them: to nothing (no block stands there), to the file's end
// exactly (the end's 0 as the file's last byte, or a block that ends with the file), past the end (a
// block cut short), or on to the next block.
enum class VocLeads : unsigned char { kNowhere, kToTheEnd, kPastTheEnd, kToNext };
struct VocStep {
    VocLeads leads = VocLeads::kNowhere;
    off_t next = 0;
};
// The bytes at a block's start that say whether it is one: its header, and a coding in its body.
constexpr std::size_t kVocShapeBytes = kVocBlockHeader + kVocFormatBytes;

// Where the block at at, of a file of length bytes, whose first bytes are head (kVocShapeBytes, fewer
// where the file ends sooner), leads.
VocStep VocStepAt(std::span<const unsigned char> head, off_t at, off_t length)
{
    if (head.empty()) {
        return {};
    }
    if (head[0] == kVocEnd) {
        return {at + 1 == length ? VocLeads::kToTheEnd : VocLeads::kNowhere};
    }
    const VocKind* kind = FindVocKind(head[0]);
    if (!kind) {
        return {};
    }
    if (head.size() < std::size_t(kVocBlockHeader)) {
        return {VocLeads::kPastTheEnd};
    }
    const std::uint64_t size = ReadNumber(&head[1], 3, false);
    if (size < kind->least || size > kind->most) {
        return {};
    }
    const std::size_t codingEnd = std::size_t(kVocBlockHeader + kind->codingAt + kind->codingBytes);
    if (kind->codingAt >= 0 && head.size() >= codingEnd &&
        !FindVocCoding(std::uint32_t(
            ReadNumber(&head[codingEnd - std::size_t(kind->codingBytes)], kind->codingBytes, false)))) {
        return {};
    }
    const off_t next = at + kVocBlockHeader + off_t(size);
    if (next > length) {
        return {VocLeads::kPastTheEnd};
    }
    return {next == length ? VocLeads::kToTheEnd : VocLeads::kToNext, next};
}

// Where the chain of blocks from at leads, read from the file: never on to the next, which it follows.
// A chain longer than kMaxBlocks is taken as reaching the end, as VocData refuses its file.
VocLeads VocChainFrom(ContainerFd fd, off_t at, off_t length)
{
    for (std::size_t blocks = 0; blocks <= kMaxBlocks && at < length; ++blocks) {
        unsigned char head[kVocShapeBytes];
        const ssize_t got = fd.Read(head, std::size_t(std::min<off_t>(sizeof head, length - at)), at);
        const VocStep step = VocStepAt({head, std::size_t(std::max<ssize_t>(got, 0))}, at, length);
        if (step.leads != VocLeads::kToNext) {
            return step.leads;
        }
        at = step.next;
    }
    return VocLeads::kToTheEnd;
}

// The first places in bytes (a file's tail, which starts at first in the file and runs to its end) from
// which a chain of blocks leads to the end exactly and past it; -1 for none.
std::pair<off_t, off_t> VocChainsIn(std::span<const unsigned char> bytes, off_t first)
{
    const off_t length = first + off_t(bytes.size());
    std::vector<VocLeads> leads(bytes.size(), VocLeads::kNowhere);
    off_t toTheEnd = -1, pastTheEnd = -1;
    for (std::size_t at = bytes.size(); at-- > 0;) {
        const VocStep step = VocStepAt(bytes.subspan(at, std::min(kVocShapeBytes, bytes.size() - at)),
                                       first + off_t(at), length);
        leads[at] = step.leads == VocLeads::kToNext ? leads[std::size_t(step.next - first)] : step.leads;
        if (leads[at] == VocLeads::kToTheEnd) {
            toTheEnd = first + off_t(at);
        } else if (leads[at] == VocLeads::kPastTheEnd) {
            pastTheEnd = first + off_t(at);
        }
    }
    return {toTheEnd, pastTheEnd};
}

// Where the samples of a block whose size ends them at from, inside the file, end: there where a chain
// of blocks leads from there to the file's end exactly, as the chunk containers' samples of no known size
// end only at a run of chunks to the end. Else the bytes up to the first place that leads there, among
// the file's last kTailBytes, are samples too; failing that, those up to where a chain cut short by the
// file's end starts (a file cut short in a later block), or all bytes to the end.
off_t VocSamplesEnd(ContainerFd fd, off_t from, off_t length)
{
    const VocLeads leads = VocChainFrom(fd, from, length);
    if (leads == VocLeads::kToTheEnd) {
        return from;
    }
    const off_t first = std::max(from + 1, length - kTailBytes);
    std::vector<unsigned char> tail(std::size_t(std::max<off_t>(length - first, 0)));
    if (fd.Read(tail.data(), tail.size(), first) != ssize_t(tail.size())) {
        return from;
    }
    const auto [toTheEnd, pastTheEnd] = VocChainsIn(tail, first);
    if (toTheEnd >= 0) {
        return toTheEnd;
    }
    if (leads == VocLeads::kPastTheEnd) {
        return from;
    }
    return pastTheEnd >= 0 ? pastTheEnd : length;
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

} // namespace

std::optional<DataChunk> VocData(ContainerFd fd, off_t length)
{
    const std::optional<std::uint64_t> first = fd.NumberAt(20, 2, false);
    if (!first || *first < kVocMagic.size() || off_t(*first) > length) {
        return std::nullopt;
    }
    DataChunk data;
    data.start = off_t(*first) + off_t(kVocMadeBlock);
    data.pieces = {{0, 0, off_t(*first)}, {off_t(*first), 0, sf_count_t(kVocMadeBlock), true}};
    std::optional<VocFormat> format;
    std::optional<std::uint32_t> extended; // a block of type 8's, for the block of type 1 after it
    std::uint64_t declared = 0;
    bool certain = false; // that the blocks from at on are ones, whatever their samples hold
    off_t at = off_t(*first);
    for (std::size_t blocks = 0; at < length; ++blocks) {
        std::optional<VocBlock> block = VocBlockAt(fd, at, length);
        if (!block || block->type == kVocEnd) {
            break; // the end, or a header cut short
        }
        if (!certain &&
            (block->type == kVocSamples || block->type == kVocMore || block->type == kVocFormatted) &&
            block->held == block->size) {
            block->size =
                std::uint64_t(VocSamplesEnd(fd, block->body + off_t(block->size), length) - block->body);
            block->held = block->size;
            certain = true;
        }
        at = block->body + off_t(block->held);
        const std::optional<std::uint32_t> before = std::exchange(extended, std::nullopt);
        std::uint64_t lead = 0;
        if (blocks == kMaxBlocks) {
            data.refused = " is not read: it holds more than " + std::to_string(kMaxBlocks) + " blocks";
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
                declared += block->size - std::min(block->size, lead);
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
        declared += block->size - lead;
        data.pieces.push_back({data.pieces.back().at + data.pieces.back().bytes, block->body + off_t(lead),
                               sf_count_t(block->held - lead)});
    }
    if (!format) {
        return std::nullopt;
    }
    data.samplesEnd = data.pieces.back().at + data.pieces.back().bytes;
    data.bytes = declared;
    data.made = VocMadeBlock(*format, std::uint64_t(data.samplesEnd - data.start));
    data.pieces.push_back({data.samplesEnd, off_t(kVocMadeBlock), 1, true});
    return data;
}
