// The state chunk: size, get, set and compare at the host boundary, and refusal of malformed chunks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/host/rtas/HostedProcess.h"

namespace {
using T = TestStripPlugin;
constexpr FourCC kId = PluginGroup::kPluginCode;
constexpr int kHeader = HostStateChunk::kHeaderSize;

// The host's buffer for one chunk, sized by a size question.
std::vector<unsigned char> GetChunk(PluginProcessRTAS& process)
{
    // The size has to be asked first, because the buffer is made exactly that large and the write
    // refuses a smaller one.
    int size = 0;
    EXPECT_EQ(process.StateChunkSize(kId, &size), kStatusOK);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size), 0xAB);
    // The chunk works on the vector's own memory, which is why returning the vector returns what
    // was written through the chunk.
    HostStateChunk chunk(bytes.data(), size);
    EXPECT_EQ(process.WriteStateChunk(kId, &chunk), kStatusOK);
    EXPECT_EQ(chunk.TotalSize(), size);
    chunk.SetChunkId(kId); // the library's part of the header
    return bytes;
}

std::vector<double> Values(const TestStripPlugin& plugin)
{
    std::vector<double> values;
    for (int p = 0; p < plugin.NParams(); ++p) {
        values.push_back(plugin.GetParam(p)->Value());
    }
    return values;
}

// The numbers are in the host's encoding. For the two continuous controls 0 is the lower end of
// the range, so the ceiling goes to -60; for the stepped ones the number is the value itself, so
// the stages go to their top value 5.
void MoveAllParameters(PluginProcessRTAS& process)
{
    process.HostSetControlValue(HostedProcess::Control(T::kMode), 0);
    process.HostSetControlValue(HostedProcess::Control(T::kGain), 0);
    process.HostSetControlValue(HostedProcess::Control(T::kStages), 5);
    process.HostSetControlValue(HostedProcess::Control(T::kCeiling), 0);
    process.HostSetControlValue(HostedProcess::Control(T::kSwitch), 0);
}
} // namespace

TEST(PluginProcessState, OneChunkWithThePlugInsId)
{
    HostedProcess hosted;
    int count = 0;
    EXPECT_EQ(hosted.process->StateChunkCount(&count), kStatusOK);
    EXPECT_EQ(count, 1);
    FourCC id = 0;
    EXPECT_EQ(hosted.process->StateChunkId(1, &id), kStatusOK);
    EXPECT_EQ(FourCCText(id), "VMQ7");
    // Chunk indices start at 1 and there is one chunk, so 0 and 2 are the nearest wrong ones. The
    // 7 shows that a refusal leaves the caller's id as it was.
    for (int index : {0, 2}) {
        FourCC untouched = 7;
        EXPECT_EQ(hosted.process->StateChunkId(index, &untouched), kStatusBadChunk);
        EXPECT_EQ(untouched, 7u);
    }
}

TEST(PluginProcessState, SizeIsHeaderPlusLengthPlusDocument)
{
    HostedProcess hosted;
    const auto bytes = GetChunk(*hosted.process);
    std::int32_t documentLength;
    // The length is copied out byte by byte, as its place in the byte buffer need not be aligned
    // for a 32-bit integer. The document starts right after these four bytes.
    std::memcpy(&documentLength, bytes.data() + kHeader, 4);
    EXPECT_EQ(int(bytes.size()), kHeader + 4 + documentLength);
    EXPECT_EQ(std::memcmp(bytes.data() + kHeader + 4, "<?xml", 5), 0);
}

TEST(PluginProcessState, RoundTripRestoresEveryParameterAndTellsTheHost)
{
    HostedProcess hosted;
    hosted.process->HostSetControlValue(HostedProcess::Control(T::kMode), 4);
    // This is about 0.57489 of the full encoding, or roughly -25.5066 dB on the range of -60 to 0.
    // Such a value uses all the decimals the document keeps, so rounding in the text would show.
    hosted.process->HostSetControlValue(HostedProcess::Control(T::kCeiling), 1234567890);
    auto saved = GetChunk(*hosted.process);
    const std::vector<double> before = Values(*hosted.plugin);

    MoveAllParameters(*hosted.process);
    // Without a real change here the restore below could do nothing and still pass.
    ASSERT_NE(Values(*hosted.plugin), before);
    // The log and the counter are read only after the moves, so that what follows belongs to the
    // restore alone.
    hosted.log.values.clear();
    const auto counter = hosted.process->StateChangeCounter();

    HostStateChunk chunk(saved.data(), int(saved.size()));
    ASSERT_EQ(hosted.process->ReadStateChunk(kId, &chunk), kStatusOK);
    const std::vector<double> after = Values(*hosted.plugin);
    for (std::size_t p = 0; p < before.size(); ++p) {
        EXPECT_NEAR(after[p], before[p], 5e-7) << p; // six decimals in the document
    }
    // One restore counts as one state change, however many parameters it sets, while each
    // parameter's control is sent to the host once. The sends come in parameter order, so the log
    // can be indexed by parameter.
    EXPECT_EQ(hosted.process->StateChangeCounter(), counter + 1);
    ASSERT_EQ(hosted.log.values.size(), std::size_t(T::kNumParams));
    EXPECT_EQ(hosted.log.values[T::kMode], std::make_pair(HostedProcess::Control(T::kMode), 4));

    // The restored instance writes the very same bytes again.
    EXPECT_EQ(GetChunk(*hosted.process), saved);
}

TEST(PluginProcessState, CompareNeverReportsEqualButChecksTheId)
{
    HostedProcess hosted;
    auto bytes = GetChunk(*hosted.process);
    HostStateChunk chunk(bytes.data(), int(bytes.size()));
    // Starts as true, so that the false must have been written by the call.
    bool equal = true;
    EXPECT_EQ(hosted.process->CompareStateChunk(&chunk, &equal), kStatusOK);
    EXPECT_FALSE(equal);
    // The id compared is the one in the chunk's own header, so changing it there is enough for the
    // refusal.
    chunk.SetChunkId(MakeFourCC("XXXX"));
    EXPECT_EQ(hosted.process->CompareStateChunk(&chunk, &equal), kStatusBadChunk);
}

TEST(PluginProcessState, MalformedChunksAreRefusedAndChangeNothing)
{
    HostedProcess hosted;
    const auto good = GetChunk(*hosted.process);
    MoveAllParameters(*hosted.process);
    const std::vector<double> before = Values(*hosted.plugin);
    const auto counter = hosted.process->StateChangeCounter();
    hosted.log.values.clear();

    // Each case carries its own bytes, the id passed with the call and, where needed, a false
    // total size, so a case can break one thing while the rest stays good.
    struct Case {
        const char* what;
        FourCC id;
        std::vector<unsigned char> bytes;
        int totalSize; // 0: keep
    };
    std::vector<unsigned char> garbage = good;
    // Overwriting begins behind the length field. The length therefore still fits, and the refusal
    // has to come from the document being unreadable.
    for (std::size_t i = kHeader + 4; i < garbage.size(); ++i) {
        garbage[i] = static_cast<unsigned char>(i * 37);
    }
    // The same document with another maker: readable, but not ours.
    std::vector<unsigned char> foreignDocument = good;
    const std::string maker = "Velmorande";
    auto at =
        std::search(foreignDocument.begin() + kHeader, foreignDocument.end(), maker.begin(), maker.end());
    ASSERT_NE(at, foreignDocument.end());
    // The replacement has the same 10 characters as the maker's name, so neither the length field
    // nor the total size needs adjusting and only the maker differs.
    std::copy_n("Elsewhere!", maker.size(), at);
    const Case cases[] = {
        {"foreign id", MakeFourCC("ABCD"), good, 0},
        {"short", kId, good, kHeader - 1},
        {"negative", kId, good, -5},
        {"beyond the buffer", kId, good, int(good.size()) + 1},
        {"truncated document", kId, good, int(good.size()) - 10},
        {"header only", kId, good, kHeader},
        {"garbage", kId, garbage, 0},
        {"foreign vendor", kId, foreignDocument, 0},
    };
    // Each case is copied, because the chunk needs writable bytes and the table is const.
    for (auto c : cases) {
        HostStateChunk chunk(c.bytes.data(), int(c.bytes.size()));
        if (c.totalSize) {
            // The buffer length given above stays what it is; only the size claimed in the header
            // changes. One byte more than the buffer must be refused before anything is read past
            // its end, and 10 bytes fewer leaves the length field promising more document than the
            // chunk holds.
            chunk.SetTotalSize(c.totalSize);
        }
        EXPECT_EQ(hosted.process->ReadStateChunk(c.id, &chunk), kStatusBadChunk) << c.what;
        // Checked within the loop, so that a failure names the case that moved a parameter.
        EXPECT_EQ(Values(*hosted.plugin), before) << c.what;
    }
    EXPECT_TRUE(hosted.log.values.empty());
    EXPECT_EQ(hosted.process->StateChangeCounter(), counter);
}

TEST(PluginProcessState, GetRefusesAForeignIdOrABufferTooSmall)
{
    HostedProcess hosted;
    int size = 0;
    EXPECT_EQ(hosted.process->StateChunkSize(MakeFourCC("ABCD"), &size), kStatusBadChunk);
    ASSERT_EQ(hosted.process->StateChunkSize(kId, &size), kStatusOK);
    // One byte too few is the closest failing size. The filler must survive completely, so the
    // size has to be checked before the first byte is written.
    std::vector<unsigned char> small(static_cast<std::size_t>(size - 1), 0xCD);
    HostStateChunk chunk(small.data(), int(small.size()));
    EXPECT_EQ(hosted.process->WriteStateChunk(kId, &chunk), kStatusBadChunk);
    EXPECT_EQ(small, std::vector<unsigned char>(small.size(), 0xCD));
    std::vector<unsigned char> enough(static_cast<std::size_t>(size));
    // This buffer is large enough, so the foreign id is the only reason left for a refusal.
    HostStateChunk fits(enough.data(), size);
    EXPECT_EQ(hosted.process->WriteStateChunk(MakeFourCC("ABCD"), &fits), kStatusBadChunk);
}
