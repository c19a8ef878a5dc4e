// The chain of VOC blocks to the file's end, followed in the file from a place or found among its last
// bytes.
#include "tools/reader/VocChain.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tools/reader/HeaderNumbers.h"

namespace {

// Where the chain of blocks from at leads, read from the file: never on to the next, which it follows.
// A chain longer than kVocMaxBlocks is taken as reaching the end, as VocData refuses its file.
VocLeads VocChainFrom(ContainerFd fd, off_t at, off_t length)
{
    for (std::size_t blocks = 0; blocks <= kVocMaxBlocks && at < length; ++blocks) {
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

} // namespace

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

off_t VocSamplesEnd(ContainerFd fd, off_t from, off_t length)
{
    const VocLeads leads = VocChainFrom(fd, from, length);
    if (leads == VocLeads::kToTheEnd) {
        return from;
    }
    const std::optional<ContainerFd::Tail> tail = fd.TailFrom(from + 1, length);
    if (!tail) {
        return from;
    }
    const auto [toTheEnd, pastTheEnd] = VocChainsIn(tail->bytes, tail->first);
    if (toTheEnd >= 0) {
        return toTheEnd;
    }
    if (leads == VocLeads::kPastTheEnd) {
        return from;
    }
    return pastTheEnd >= 0 ? pastTheEnd : length;
}
