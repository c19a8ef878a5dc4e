// The state chunk keeps its bytes across growth and refuses reads and sizes outside it.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/IStateChunk.h"

// Drives the chunk through appends, resizes, reads and copies, each test on chunks of its own.
// Appends and resizes that must succeed are asserted, because the later size and content checks
// rest on them. Refused calls have to leave both the size and the caller's output variable as they
// were.
TEST(IStateChunk, AppendsAndResizesKeepingTheLeadingBytes)
{
    IStateChunk chunk;
    EXPECT_EQ(chunk.Size(), 0);
    std::vector<unsigned char> bytes(10000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 7);
    ASSERT_TRUE(chunk.AppendInt32(0x01020304));
    ASSERT_TRUE(chunk.AppendBytes(bytes.data(), static_cast<int>(bytes.size())));
    EXPECT_EQ(chunk.Size(), 10004);
    std::int32_t v = 0;
    ASSERT_TRUE(chunk.ReadInt32(0, &v));
    EXPECT_EQ(v, 0x01020304);
    EXPECT_EQ(std::memcmp(chunk.GetBytes() + 4, bytes.data(), bytes.size()), 0);

    ASSERT_TRUE(chunk.Resize(6));
    EXPECT_EQ(chunk.GetBytes()[4], bytes[0]);
    ASSERT_TRUE(chunk.Resize(8));
    // Byte 7 held bytes[3], that is 21, before the cut to six, so a zero shows that growing does
    // not bring old content back.
    EXPECT_EQ(chunk.GetBytes()[7], 0) << "grown bytes are zero";
    ASSERT_TRUE(chunk.Resize(0));
    EXPECT_EQ(chunk.Size(), 0);
}

TEST(IStateChunk, RefusesWhatDoesNotFitAndStaysUnchanged)
{
    IStateChunk chunk;
    ASSERT_TRUE(chunk.AppendInt32(5));
    std::int32_t v = 99;
    // Four bytes are stored, so offset 1 leaves three where an integer needs four.
    EXPECT_FALSE(chunk.ReadInt32(1, &v));
    EXPECT_FALSE(chunk.ReadInt32(-1, &v));
    // Narrowed to int, this offset would wrap to a negative number; it has to be judged in 64
    // bits.
    EXPECT_FALSE(chunk.ReadInt32(std::int64_t(INT_MAX) + 1, &v));
    EXPECT_EQ(v, 99);
    EXPECT_FALSE(chunk.Resize(-1));
    EXPECT_FALSE(chunk.AppendBytes("x", -3));
    EXPECT_EQ(chunk.Size(), 4);
}

TEST(IStateChunk, CopiesAreIndependent)
{
    IStateChunk a;
    ASSERT_TRUE(a.AppendBytes("abc", 3));
    IStateChunk b = a;
    ASSERT_TRUE(b.AppendChunk(a));
    EXPECT_EQ(a.Size(), 3);
    ASSERT_EQ(b.Size(), 6);
    EXPECT_EQ(std::memcmp(b.GetBytes(), "abcabc", 6), 0);
}
