// The search for a run of chunks to a file's end, on the bytes of a file's tail alone: which bytes are
// chunks and which are samples that only look like them.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tests/tools/ContainerBytes.h"
#include "tools/reader/ChunkTail.h"

namespace {
using ostrel::test::Chunk;

// The row of the table for a family of containers, by its magic and form.
const Container& Row(std::string_view magic, std::string_view form)
{
    for (const Container& c : Containers()) {
        if (c.magic == magic && c.form == form) {
            return c;
        }
    }
    ADD_FAILURE() << "no row for " << magic << " " << form;
    return Containers().front();
}

struct TailRow {
    const char* name;
    std::string_view magic;
    std::string_view form;
    std::string tail;
    std::int64_t first;                // where the tail starts in the container
    std::optional<std::int64_t> runAt; // where the run starts in the container; none for no run
    std::int64_t toTheEndAt;           // its last chunk, where that chunk's size is all ones; -1 for none
};

const std::string kSamples(10, '\x11');

TEST(ChunkTail, ARunIsTakenOnlyWhereEveryChunkCertainlyIsOne)
{
    const TailRow rows[] = {
        {"a known chunk to the end", "RIFF", "WAVE", kSamples + Chunk("LIST", "abcd"), 100, 110, -1},
        {"two known chunks to the end", "RIFF", "WAVE", kSamples + Chunk("LIST", "ab") + Chunk("id3 ", "cd"),
         100, 110, -1},
        {"an odd size ends in the padding", "RIFF", "WAVE", kSamples + Chunk("LIST", "abc"), 100, 110, -1},
        {"an id the family does not know", "RIFF", "WAVE", kSamples + Chunk("XYZW", "abcd"), 100,
         std::nullopt, -1},
        {"a size that ends before the end", "RIFF", "WAVE", kSamples + Chunk("LIST", "abcd", 2), 100,
         std::nullopt, -1},
        {"a size past the end", "RIFF", "WAVE", kSamples + Chunk("LIST", "abcd", 40), 100, std::nullopt, -1},
        {"a chunk at an odd byte of the file", "RIFF", "WAVE", kSamples + Chunk("LIST", "abcd"), 101,
         std::nullopt, -1},
        {"a last size of all ones", "RIFF", "WAVE", kSamples + Chunk("LIST", "abcdef", 0xFFFFFFFF), 100, 110,
         110},
        {"big-endian sizes", "FORM", "AIFF", kSamples + Chunk("ANNO", "abcd", {}, true), 100, 110, -1},
        {"a little-endian size where the family's are big", "FORM", "AIFF", kSamples + Chunk("ANNO", "abcd"),
         100, std::nullopt, -1},
        {"fewer bytes than a chunk's header", "RIFF", "WAVE", "LIST", 100, std::nullopt, -1},
    };
    for (const TailRow& row : rows) {
        SCOPED_TRACE(row.name);
        const auto* bytes = reinterpret_cast<const unsigned char*>(row.tail.data());
        const std::optional<ChunksRun> run =
            ChunksToTheEnd(Row(row.magic, row.form), {bytes, row.tail.size()}, ContainerOffset(row.first));
        ASSERT_EQ(run.has_value(), row.runAt.has_value());
        if (run) {
            EXPECT_EQ(run->first.Bytes(), *row.runAt);
            EXPECT_EQ(run->toTheEndAt.value_or(ContainerOffset(-1)).Bytes(), row.toTheEndAt);
            EXPECT_EQ(run->toTheEndId, row.toTheEndAt >= 0 ? "LIST" : "");
        }
    }
}

} // namespace
