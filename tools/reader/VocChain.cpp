// The chain of VOC blocks to the file's end, followed in the file from a place or found among its last
// bytes.
#include "tools/reader/VocChain.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tools/reader/BytesAfterAudio.h"
#include "tools/reader/HeaderNumbers.h"

namespace {

// Where the chain of blocks from at leads, read from the file: never on to the next, which it follows;
// where it leads to an end's 0 that bytes follow, next is that 0's place. A chain longer than
// kVocMaxBlocks is taken as reaching the end, as VocData refuses its file.
VocStep VocChainFrom(ContainerFd fd, ContainerOffset at, ContainerOffset end)
{
    for (std::size_t blocks = 0; blocks <= kVocMaxBlocks && at < end; ++blocks) {
        unsigned char head[kVocShapeBytes];
        const ssize_t got = fd.Read(head, std::size_t(std::min<std::int64_t>(sizeof head, end - at)), at);
        const VocStep step = VocStepAt({head, std::size_t(std::max<ssize_t>(got, 0))}, at, end);
        if (step.leads != VocLeads::kToNext) {
            return step;
        }
        at = step.next;
    }
    return {VocLeads::kToTheEnd};
}

// How surely a place ends the samples, by where the chain from it leads: to the end exactly, to an end's
// 0 that tags follow to the end, to one that other bytes follow; the higher the surer, 0 for no end.
int EndRank(ContainerFd fd, const VocStep& step, ContainerOffset end)
{
    if (step.leads == VocLeads::kToTheEnd) {
        return 3;
    } else if (step.leads != VocLeads::kToAnEnd) {
        return 0;
    }
    return VocUntaggedAfter(fd, step.next, end) ? 1 : 2;
}

} // namespace

VocStep VocStepAt(std::span<const unsigned char> head, ContainerOffset at, ContainerOffset end)
{
    if (head.empty()) {
        return {};
    }
    if (head[0] == kVocEnd) {
        return {at + 1 == end ? VocLeads::kToTheEnd : VocLeads::kToAnEnd, at};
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
    const ContainerOffset next = at + kVocBlockHeader + std::int64_t(size);
    if (next > end) {
        return {VocLeads::kPastTheEnd};
    }
    return {next == end ? VocLeads::kToTheEnd : VocLeads::kToNext, next};
}

VocChains VocChainsIn(std::span<const unsigned char> bytes, ContainerOffset first)
{
    const ContainerOffset end = first + std::int64_t(bytes.size());
    std::vector<VocLeads> leads(bytes.size(), VocLeads::kNowhere);
    VocChains chains;
    for (std::size_t at = bytes.size(); at-- > 0;) {
        const ContainerOffset here = first + std::int64_t(at);
        const VocStep step =
            VocStepAt(bytes.subspan(at, std::min(kVocShapeBytes, bytes.size() - at)), here, end);
        leads[at] = step.leads == VocLeads::kToNext ? leads[std::size_t(step.next - first)] : step.leads;
        if (leads[at] == VocLeads::kToTheEnd) {
            chains.toTheEnd = here;
        } else if (leads[at] == VocLeads::kPastTheEnd) {
            chains.pastTheEnd = here;
        }
    }
    return chains;
}

std::optional<ContainerOffset> VocUntaggedAfter(ContainerFd fd, ContainerOffset at, ContainerOffset end)
{
    const FileOffset other = TagsEndFrom(fd.fd, fd.InFile(at + 1), fd.InFile(end));
    return other < fd.InFile(end) ? std::optional<ContainerOffset>(fd.InContainer(other)) : std::nullopt;
}

ContainerOffset VocSamplesEnd(ContainerFd fd, ContainerOffset from, ContainerOffset end,
                              std::uint64_t shortBy)
{
    const VocStep step = VocChainFrom(fd, from, end);
    const ContainerOffset further = from + std::int64_t(shortBy);
    const VocStep furtherStep = shortBy > 0 && further < end ? VocChainFrom(fd, further, end) : VocStep{};
    const int rank = EndRank(fd, step, end), furtherRank = EndRank(fd, furtherStep, end);
    if (rank > 0 && rank >= furtherRank) {
        return from;
    } else if (furtherRank > 0) {
        return further;
    }
    const std::optional<ContainerFd::Tail> tail = fd.TailFrom(from + 1, end);
    if (!tail) {
        return from;
    }
    const VocChains chains = VocChainsIn(tail->bytes, tail->first);
    if (chains.toTheEnd) {
        return *chains.toTheEnd;
    }
    if (step.leads == VocLeads::kPastTheEnd) {
        return from;
    }
    return chains.pastTheEnd.value_or(end);
}
