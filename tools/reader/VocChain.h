// The chain of VOC blocks from a place to the file's end: where samples whose block's size does not end
// them end.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "tools/reader/ContainerFd.h"
#include "tools/reader/VocKinds.h"

// The blocks after the first of samples looked at: far more than a file holds (a VOC file of blocks of
// 2 KB would hold 8 GB), and few enough that the list of those joined never fills the memory.
constexpr std::size_t kVocMaxBlocks = std::size_t(1) << 22;

// Where a chain of blocks leads from one of them: to nothing (no block stands there), to the file's end
// exactly (the end's 0 as the file's last byte, or a block that ends with the file), past the end (a
// block cut short), or on to the next block.
enum class VocLeads : unsigned char { kNowhere, kToTheEnd, kPastTheEnd, kToNext };
struct VocStep {
    VocLeads leads = VocLeads::kNowhere;
    ContainerOffset next = ContainerOffset(0);
};
// The bytes at a block's start that say whether it is one: its header, and a coding in its body.
constexpr std::size_t kVocShapeBytes = kVocBlockHeader + kVocFormatBytes;

// Where the block at at, of a file that ends at end, whose first bytes are head (kVocShapeBytes, fewer
// where the file ends sooner), leads.
VocStep VocStepAt(std::span<const unsigned char> head, ContainerOffset at, ContainerOffset end);

// The first places in bytes (a file's tail, which starts at first and runs to the file's end) from which a
// chain of blocks leads to the end exactly and past it; none for none.
struct VocChains {
    std::optional<ContainerOffset> toTheEnd;
    std::optional<ContainerOffset> pastTheEnd;
};
VocChains VocChainsIn(std::span<const unsigned char> bytes, ContainerOffset first);

// Where the samples of a block whose size ends them at from, inside the file, end: there where a chain
// of blocks leads from there to the file's end exactly, as the chunk containers' samples of no known size
// end only at a run of chunks to the end. Else the bytes up to the first place that leads there, among
// the file's last 16 MB, are samples too; failing that, those up to where a chain cut short by the
// file's end starts (a file cut short in a later block), or all bytes to the end. From where the file's
// last bytes cannot be read.
ContainerOffset VocSamplesEnd(ContainerFd fd, ContainerOffset from, ContainerOffset end);
