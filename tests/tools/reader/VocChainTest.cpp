// The search for a chain of VOC blocks to a file's end, on the bytes of a file's tail alone: which bytes
// are blocks and which are samples that only look like them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/tools/ContainerBytes.h"
#include "tools/reader/VocChain.h"

namespace {
using ostrel::test::VocBlock;

// A block of type 9's format: 8000 Hz, 16 bits, mono, in the coding, then reserved bytes of no block's
// type, so that no chain starts among them.
std::string Format(std::uint16_t coding)
{
    return std::string("\x40\x1F\0\0\x10\x01", 6) + char(coding & 0xFF) + char(coding >> 8) +
           std::string(4, '\x11');
}

struct ChainRow {
    const char* name;
    std::string tail;        // starting at 100 in the file
    std::int64_t toTheEnd;   // where the first chain to the end exactly starts; -1 for none
    std::int64_t pastTheEnd; // where the first chain past the end starts; -1 for none
};

// Bytes of a type that no block has, standing for samples and for bodies.
std::string Fill(std::size_t bytes)
{
    return std::string(bytes, '\x11');
}
// A marker's body whose first byte, read as a size, leads to no block.
const std::string kMarkerBody("\0\x11", 2);

TEST(VocChain, AChainIsTakenOnlyWhereEveryBlockCertainlyIsOne)
{
    const ChainRow rows[] = {
        {"two blocks ending exactly at the end", Fill(10) + VocBlock(5, Fill(3)) + VocBlock(4, kMarkerBody),
         110, -1},
        {"the end's 0 as the last byte", Fill(10) + VocBlock(5, Fill(3)) + std::string(1, '\0'), 110, -1},
        {"the end's 0 before the last byte", Fill(10) + VocBlock(5, Fill(3)) + std::string("\0\x11", 2), -1,
         -1},
        {"a block of unknown type", Fill(10) + VocBlock(10, Fill(3)), -1, -1},
        {"a size outside its type's range", Fill(10) + VocBlock(4, Fill(3)), -1, -1},
        {"a size that ends short of the end", Fill(10) + VocBlock(5, Fill(3), 1), -1, -1},
        {"a block cut by the file's end", Fill(10) + VocBlock(5, Fill(3), 40), -1, 110},
        {"a header cut by the file's end", Fill(10) + "\x05\x03", -1, 110},
        {"a cut block before a chain to the end", Fill(10) + VocBlock(5, "", 40) + VocBlock(4, kMarkerBody),
         114, 110},
        {"a known coding in a block of type 9", Fill(10) + VocBlock(9, Format(0x0004)), 110, -1},
        {"an unknown coding in a block of type 9", Fill(10) + VocBlock(9, Format(0x0008)), -1, -1},
        {"an unknown coding in a block of type 1", Fill(10) + VocBlock(1, std::string("\0\x0A", 2)), -1, -1},
    };
    for (const ChainRow& row : rows) {
        SCOPED_TRACE(row.name);
        const auto* bytes = reinterpret_cast<const unsigned char*>(row.tail.data());
        const VocChains chains = VocChainsIn({bytes, row.tail.size()}, ContainerOffset(100));
        EXPECT_EQ(chains.toTheEnd.value_or(ContainerOffset(-1)).Bytes(), row.toTheEnd);
        EXPECT_EQ(chains.pastTheEnd.value_or(ContainerOffset(-1)).Bytes(), row.pastTheEnd);
    }
}

} // namespace
