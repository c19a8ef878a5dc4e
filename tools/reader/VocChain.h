// The chain of VOC blocks from a place to the file's end: where samples whose block's size does not end
// them end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "tools/reader/ContainerFd.h"
#include "tools/reader/VocKinds.h"

// The blocks after the first of samples looked at: far more than a file holds (a VOC file of blocks of
// 2 KB would hold 8 GB), and few enough that the list of those joined never fills the memory.
constexpr std::size_t kVocMaxBlocks = std::size_t(1) << 22;

// Where a chain of blocks leads from one of them: to nothing (no block stands there), to the file's end
// exactly (the end's 0 as the file's last byte, or a block that ends with the file), to an end's 0 that
// other bytes follow, past the end (a block cut short), or on to the next block.
enum class VocLeads : unsigned char { kNowhere, kToTheEnd, kToAnEnd, kPastTheEnd, kToNext };
struct VocStep {
    VocLeads leads = VocLeads::kNowhere;
    ContainerOffset next = ContainerOffset(0); // the next block's place; an end's 0's own, that bytes follow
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

// Where the bytes after an end's 0 at at, up to the file's end at end, stop being tags (ID3v1, APE,
// Lyrics3, ID3v2, each walked past by the size its own fields give): the first of the other bytes, which
// run from there to the end; none where tags, or nothing, follow the 0 to the end.
std::optional<ContainerOffset> VocUntaggedAfter(ContainerFd fd, ContainerOffset at, ContainerOffset end);

// Where the samples of the first block of samples end, whose size ends them at from, inside the file, and
// of which a writer's size may fall shortBy bytes short (VocKind::shortBy): bytes after a size may be
// samples that only look like blocks, so samples end only where what follows certainly is blocks, as the
// chunk containers' samples of no known size end only at a run of chunks to the end. They end at from, or
// shortBy bytes on, where a chain of blocks leads from there to the file's end exactly, or failing that
// to an end's 0 that tags follow to the end, or failing that one that other bytes follow (a padded copy's
// zeros, stray bytes: no samples, whatever they hold); from where both do alike. Else the bytes up to the
// first place that leads to the end exactly, among the file's last ContainerFd::kTailBytes (16 MiB), are
// samples too; failing that, those up to where a chain cut short by the file's end starts (a file cut
// short in a later block), or all bytes to the end. From where the file's last bytes cannot be read.
ContainerOffset VocSamplesEnd(ContainerFd fd, ContainerOffset from, ContainerOffset end,
                              std::uint64_t shortBy);
