// Tags among MPEG frames, each known by its own bytes and walked past by the size its fields give, as
// the formats' own descriptions lay them out.
#include "tools/reader/MpegTag.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "support/TempDir.h"
#include "tests/tools/MpegTagBytes.h"

namespace {

using ostrel::test::Ape;
using ostrel::test::ApeCover;
using ostrel::test::ApeItem;
using ostrel::test::Id3;
using ostrel::test::Id3v1;
using ostrel::test::Id3v1Extended;
using ostrel::test::Id3WithFooter;
using ostrel::test::Lyrics3v1;
using ostrel::test::Lyrics3v2;
using ostrel::test::LyricsField;
using ostrel::test::TempDir;

// An MPEG-1 layer III frame header and the bytes after it: no tag.
const std::string kFrame = std::string("\xFF\xFB\x14\xC0", 4) + std::string(92, '\0');

// A tag of each kind, and bytes that break a rule of it, before and among frames (after 5 bytes of
// others): the tag is known by its kind and ends after its bytes, whatever follows it; bytes that break
// a rule are no tag, nor is a tag that runs past the file's end.
TEST(MpegTag, EachTagEndsWhereItsOwnFieldsSay)
{
    TempDir dir("mpeg-tag");
    const std::string apeItems = ApeItem("Title", "a song") + ApeCover(70000);
    const std::string lyrics = LyricsField("IND", "10") + LyricsField("LYR", "[00:01]words LYRICSEND");
    const struct {
        const char* name;
        std::string tag, after; // the bytes of the tag, and of what follows it
        const char* kind;       // nullptr for none
        std::size_t bytes = 0;  // of the tag, where it is one; its bytes' size by default
    } cases[] = {
        {"ID3v2.3", Id3(1000), kFrame, "ID3v2"},
        {"ID3v2.4 with a footer", Id3WithFooter(300), kFrame, "ID3v2"},
        {"ID3v2 past the end", Id3(1000).substr(0, 900), "", nullptr},
        {"ID3v2 of a size byte above 127", Id3(1000).replace(8, 1, 1, '\x80'), kFrame, nullptr},
        {"ID3v1", Id3v1(), kFrame, "ID3v1"},
        {"ID3v1 that ends the file", Id3v1(), "", "ID3v1"},
        {"ID3v1 past the end", Id3v1().substr(0, 127), "", nullptr},
        {"ID3v1 extended", Id3v1Extended(), kFrame, "ID3v1 extended"},
        {"APEv2 with a header", Ape(apeItems, 2, true), kFrame, "APE"},
        {"APEv2 with a header, a picture past the end", Ape(apeItems, 2, true).substr(0, 60000), "", nullptr},
        {"APEv2 with a header too small", Ape(apeItems, 2, true, 2000, 31), kFrame, nullptr},
        {"APEv2 without a header", Ape(apeItems, 2, false), kFrame, "APE without a header"},
        {"APEv1", Ape(ApeItem("Artist", "someone"), 1, false, 1000), kFrame, "APE without a header"},
        {"APE without a header, counting other items", Ape(apeItems, 3, false), kFrame, nullptr},
        {"APE without a header, of another size", Ape(apeItems, 2, false, 2000, 40), kFrame, nullptr},
        {"APE item of reserved flags", Ape(ApeItem("Title", "x", 1u << 10), 1, false), kFrame, nullptr},
        {"APE item of a key of one letter", Ape(ApeItem("T", "x"), 1, false), kFrame, nullptr},
        {"Lyrics3 v1", Lyrics3v1("[00:01]words") + Id3v1(), kFrame, "Lyrics3 v1", 11 + 12 + 9},
        {"Lyrics3 v1 of more than 5100 bytes", Lyrics3v1(std::string(5101, 'w')), kFrame, nullptr},
        {"Lyrics3 v2", Lyrics3v2(lyrics) + Id3v1(), kFrame, "Lyrics3 v2", 11 + lyrics.size() + 15},
        {"Lyrics3 v2 of another size", Lyrics3v2(LyricsField("LYR", "words"), 30), kFrame, nullptr},
        {"a frame", kFrame, kFrame, nullptr},
        {"zeros", std::string(1000, '\0'), kFrame, nullptr},
    };
    const std::string path = dir.File("tagged.mp3");
    const std::string before = kFrame.substr(0, 5);
    for (const auto& c : cases) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << before << c.tag << c.after;
        const int fd = open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        const FileOffset end(std::int64_t(before.size() + c.tag.size() + c.after.size()));
        const std::optional<MpegTag> tag = MpegTagAt(fd, FileOffset(std::int64_t(before.size())), end);
        close(fd);
        if (!c.kind) {
            EXPECT_FALSE(tag) << c.name << ": taken for " << (tag ? tag->kind : "");
            continue;
        }
        ASSERT_TRUE(tag) << c.name;
        EXPECT_STREQ(tag->kind, c.kind) << c.name;
        EXPECT_EQ(tag->end.Bytes(), std::int64_t(before.size() + (c.bytes ? c.bytes : c.tag.size())))
            << c.name;
    }
}

} // namespace
