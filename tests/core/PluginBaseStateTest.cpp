// Writing and reading the plug-in state document: exact bytes, every read check, all-or-nothing.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/CommaLocale.h"
#include "tests/core/StateTestPlugin.h"
#include "tests/core/TestFiles.h"

namespace {

using P = StateTestPlugin;

// Wraps text the way a state is stored: a 32-bit byte count, then the bytes without a closing
// zero. The count leaves out its own four bytes.
IStateChunk Record(const std::string& text)
{
    IStateChunk chunk;
    chunk.AppendInt32(static_cast<std::int32_t>(text.size()));
    chunk.AppendBytes(text.data(), static_cast<int>(text.size()));
    return chunk;
}

// start is the position of the length field, not of the text, which follows four bytes later.
std::string RecordText(const IStateChunk& chunk, int start = 0)
{
    std::int32_t length = 0;
    EXPECT_TRUE(chunk.ReadInt32(start, &length));
    return std::string(reinterpret_cast<const char*>(chunk.GetBytes()) + start + 4,
                       static_cast<size_t>(length));
}

// Vendor and product must match exactly for a read to succeed. The version element has to exist,
// but its text is not compared: the tests below have 9.9 and an empty element accepted.
const std::string kIdentity = "<PluginVendor>Velmorande</PluginVendor><PluginName>Ostrel</PluginName>"
                              "<PluginVersion>1.4.13</PluginVersion>";

// Builds a valid document in which a test can replace one part at a time. presetAttributes brings
// its own leading blank, so passing an empty string gives a Preset element with no attributes at
// all.
std::string Document(const std::string& params, const std::string& identity = kIdentity,
                     const std::string& presetAttributes = " name=\"Doc Preset\"")
{
    return "<?xml version=\"1.0\" ?><PresetXMLTree version=\"1\">" + identity + "<Preset" + presetAttributes +
           "><Parameter>" + params + "</Parameter></Preset></PresetXMLTree>";
}

// The values 5 and 2 differ from the defaults, 0 for the volume and 1 for the mode, so it shows
// whether a read took effect.
const std::string kVolume5 = "<Param name=\"In Volume L\" val=\"5\" />";
const std::string kMode2 = "<Param name=\"Mode\" val=\"2\" />";

void SetFixedState(P& plug)
{
    // One value for each parameter, in index order. The loop runs to kNumParams, so a new
    // parameter needs an entry here or the loop reads past the end of the array. The numbers fit
    // in six decimals, and the ampersand in the name below makes the writer escape it.
    const double values[] = {1, -3.5, 2.25, 2, 0.5, 3, 7, 20000};
    for (int i = 0; i < P::kNumParams; ++i)
        plug.Set(i, values[i]);
    plug.RenamePreset(0, "Mix & Master");
}

} // namespace

TEST(PluginBaseState, WritesTheGoldenDocument)
{
    P plug;
    SetFixedState(plug);
    IStateChunk chunk;
    ASSERT_TRUE(plug.WriteState(&chunk));
    const std::string golden = ReadFixture("StateGolden.xml");
    // The record is four bytes longer than the fixture because of the length field in front.
    ASSERT_EQ(chunk.Size(), static_cast<int>(4 + golden.size()));
    EXPECT_EQ(RecordText(chunk), golden);
}

TEST(PluginBaseState, WriteReadWriteGivesIdenticalBytes)
{
    P source;
    SetFixedState(source);
    // One third doesn't fit in six decimals. It is written as 0.333333, read back as that number
    // and written the same way again, so the bytes match although the value changed.
    source.Set(P::kTrim, 1.0 / 3.0);
    // Reading applies both elements to the lower index, so the target's kDupFirst ends with the
    // value written for kDupSecond. With two different values here the second write would differ
    // from the first.
    source.Set(P::kDupFirst, 7.0); // two parameters named alike both read the later element
    IStateChunk first;
    ASSERT_TRUE(source.WriteState(&first));

    P target;
    // A successful read returns the position just after the record, which is the chunk size for a
    // single record starting at 0.
    ASSERT_EQ(target.ReadState(&first, 0), first.Size());
    EXPECT_STREQ(target.PresetName(0).Get(), "Mix & Master");
    EXPECT_EQ(target.Value(P::kTrim), 0.333333) << "six decimals travel";
    EXPECT_EQ(target.Value(P::kInVolume), -3.5);
    IStateChunk second;
    ASSERT_TRUE(target.WriteState(&second));
    EXPECT_EQ(RecordText(second), RecordText(first));
}

TEST(PluginBaseState, ReadRunsTheHandlerForEveryParameterInOrder)
{
    P plug;
    IStateChunk chunk = Record(Document(kVolume5));
    ASSERT_GT(plug.ReadState(&chunk, 0), 0);
    // The document names one parameter, yet the handler runs once for each of the eight, in index
    // order.
    const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(plug.mChanged, all);
    EXPECT_EQ(plug.Value(P::kInVolume), 5.0);
    EXPECT_EQ(plug.Value(P::kRatio), 4.0) << "parameters the document does not name keep their values";
    EXPECT_STREQ(plug.PresetName(0).Get(), "Doc Preset");
}

TEST(PluginBaseState, ValuesAreClampedNotSnapped)
{
    struct Case {
        const char* name;
        const char* val;
        int index;
        double expected;
    };
    // Numbers beyond the range, infinity included, end at the nearer limit. A mode of 1.5 stays
    // 1.5, unlike in the preset builders, which cut it to a whole number. A missing or unreadable
    // val gives Freq its lower limit of 20, not its default of 1000. Leading blanks and trailing
    // letters around 440 do no harm.
    const Case cases[] = {
        {"In Volume L", "30", P::kInVolume, 24.0},
        {"In Volume L", "-1e9", P::kInVolume, -24.0},
        {"In Volume L", "1.234567", P::kInVolume, 1.234567},
        {"Mode", "1.5", P::kMode, 1.5},
        {"Mode", "inf", P::kMode, 2.0},
        {"Freq", nullptr, P::kFreq, 20.0},
        {"Freq", "loud", P::kFreq, 20.0},
        {"Freq", "  440Hz", P::kFreq, 440.0},
        {"Trim & <Gain> \"x\" 'y'", "-0.25", P::kTrim, -0.25},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh plug-in, so a value left by one case can't make the next one
        // pass.
        P plug;
        std::string name = c.name;
        // The ampersand has to come first, or the ones in "&lt;" and the others would be escaped
        // again. Moving pos past the inserted text matters as well: "&amp;" starts with an
        // ampersand, and searching from the same place would never end. The apostrophe can stay,
        // because the attribute is in double quotes.
        for (auto [from, to] : {std::pair{"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"\"", "&quot;"}})
            for (size_t pos = 0; (pos = name.find(from, pos)) != std::string::npos; pos += std::strlen(to))
                name.replace(pos, 1, to);
        const std::string param =
            "<Param name=\"" + name + "\"" + (c.val ? std::string(" val=\"") + c.val + "\"" : "") + " />";
        IStateChunk chunk = Record(Document(param));
        ASSERT_GT(plug.ReadState(&chunk, 0), 0) << param;
        EXPECT_EQ(plug.Value(c.index), c.expected) << param;
    }
}

TEST(PluginBaseState, NotANumberIsSkippedAndTheRestApplies)
{
    P plug;
    // Infinity can be clamped to a limit, but "nan" has no place in the range. That element is
    // skipped, so the ratio keeps its 4, and the read goes on to the volume.
    IStateChunk chunk = Record(Document("<Param name=\"Comp0 Ratio\" val=\"nan\" />" + kVolume5));
    ASSERT_GT(plug.ReadState(&chunk, 0), 0);
    EXPECT_EQ(plug.Value(P::kRatio), 4.0);
    EXPECT_EQ(plug.Value(P::kInVolume), 5.0);
}

TEST(PluginBaseState, NamesMatchTheLowestIndexAndTheLaterElementWins)
{
    P plug;
    // Both "Dup" elements go to kDupFirst, 1 and then 2, and kDupSecond is never reached by name
    // and keeps its 7. A comment between elements is accepted, and elements with a missing, empty
    // or unknown name are passed over without the document being refused.
    IStateChunk chunk =
        Record(Document("<Param name=\"Dup\" val=\"1\" /><!-- between --><Param name=\"Dup\" val=\"2\" />"
                        "<Param val=\"9\" /><Param name=\"\" val=\"9\" /><Param name=\"mode\" val=\"0\" />"
                        "<Param name=\"Unknown\" val=\"3\" />"));
    ASSERT_GT(plug.ReadState(&chunk, 0), 0);
    EXPECT_EQ(plug.Value(P::kDupFirst), 2.0);
    EXPECT_EQ(plug.Value(P::kDupSecond), 7.0);
    EXPECT_EQ(plug.Value(P::kMode), 1.0) << "names are case-sensitive";
}

TEST(PluginBaseState, FilteredReadLeavesTheGlobalSettings)
{
    P plug;
    IStateChunk chunk = Record(Document("<Param name=\"Bypass\" val=\"1\" />" + kVolume5));
    ASSERT_GT(plug.ReadStateFiltered(&chunk, 0, true), 0);
    EXPECT_EQ(plug.Value(P::kBypass), 0.0);
    EXPECT_EQ(plug.Value(P::kInVolume), 5.0);
    EXPECT_EQ(plug.mChanged.size(), 8u) << "the handler still runs for every parameter";
    // The same chunk is read again without the filter. Bypass now changes, so the first read had
    // left it out on purpose.
    ASSERT_GT(plug.ReadState(&chunk, 0), 0);
    EXPECT_EQ(plug.Value(P::kBypass), 1.0);
}

TEST(PluginBaseState, ChildrenAreFoundByNameNotPosition)
{
    // In the first text the order is reversed and the version differs; in the second the version
    // element is empty; in the third an extra attribute follows name. An extra attribute in front
    // of name is refused, as the test for malformed records shows.
    const std::string texts[] = {
        // Preset first, a "Data" element, no root version, another version text.
        "<?xml version=\"1.0\" ?><PresetXMLTree><Preset name=\"X\"><Parameter>" + kVolume5 +
            "</Parameter></Preset><Data>free</Data><PluginVersion>9.9</PluginVersion>"
            "<PluginName>Ostrel</PluginName><PluginVendor>Velmorande</PluginVendor></PresetXMLTree>",
        Document(kVolume5,
                 "<PluginVendor>Velmorande</PluginVendor><PluginName>Ostrel</PluginName><PluginVersion/>"),
        Document(kVolume5, kIdentity, " name=\"X\" other=\"1\""),
    };
    for (const std::string& text : texts) {
        P plug;
        IStateChunk chunk = Record(text);
        EXPECT_GT(plug.ReadState(&chunk, 0), 0) << text;
        EXPECT_EQ(plug.Value(P::kInVolume), 5.0) << text;
    }
}

TEST(PluginBaseState, MalformedRecordsChangeNothing)
{
    struct Case {
        const char* what;
        std::string text;
    };
    const std::string good = Document(kMode2 + kVolume5);
    std::string cutAtNul = good;
    // The zero replaces the "s" of the closing Preset tag, because the root's closing tag takes up
    // the last 16 bytes. Both Param elements are complete before it, and the record's length still
    // covers the whole text, yet nothing may be applied.
    cutAtNul[cutAtNul.size() - 20] = '\0';
    // Several cases break only after a valid Param. In the last one the mode element comes before
    // the foreign element, so a reader that applied values as it went would leave the mode at 2.
    // The whole list has to be checked first.
    const Case cases[] = {
        {"not XML", "<PresetXMLTree version=\"1\"><PluginVendor>"},
        {"text cut at a zero byte", cutAtNul},
        {"wrong root", "<?xml version=\"1.0\" ?><PresetTree>" + kIdentity + "</PresetTree>"},
        {"vendor in other case",
         Document(kVolume5, "<PluginVendor>velmorande</PluginVendor><PluginName>Ostrel</PluginName>"
                            "<PluginVersion>1</PluginVersion>")},
        {"other product", Document(kVolume5, "<PluginVendor>Velmorande</PluginVendor><PluginName>Other"
                                             "</PluginName><PluginVersion>1</PluginVersion>")},
        {"vendor without text", Document(kVolume5, "<PluginVendor/><PluginName>Ostrel</PluginName>"
                                                   "<PluginVersion>1</PluginVersion>")},
        {"vendor missing",
         Document(kVolume5, "<PluginName>Ostrel</PluginName><PluginVersion>1</PluginVersion>")},
        {"version missing",
         Document(kVolume5, "<PluginVendor>Velmorande</PluginVendor><PluginName>Ostrel</PluginName>")},
        {"Preset missing", "<?xml version=\"1.0\" ?><PresetXMLTree>" + kIdentity + "</PresetXMLTree>"},
        {"Preset without attributes", Document(kVolume5, kIdentity, "")},
        {"Preset with another attribute first", Document(kVolume5, kIdentity, " id=\"1\" name=\"X\"")},
        {"Parameter missing", "<?xml version=\"1.0\" ?><PresetXMLTree>" + kIdentity + "<Preset name=\"X\">" +
                                  kVolume5 + "</Preset></PresetXMLTree>"},
        {"Parameter empty", Document("")},
        {"comment before the first Param", Document("<!-- c -->" + kMode2 + kVolume5)},
        {"text before the first Param", Document("words" + kMode2)},
        {"foreign element part-way", Document(kMode2 + "<Other />" + kVolume5)},
    };
    for (const Case& c : cases) {
        P plug;
        IStateChunk chunk = Record(c.text);
        EXPECT_EQ(plug.ReadState(&chunk, 0), 0) << c.what;
        EXPECT_EQ(plug.Value(P::kMode), 1.0) << c.what;
        EXPECT_EQ(plug.Value(P::kInVolume), 0.0) << c.what;
        EXPECT_TRUE(plug.mChanged.empty()) << c.what;
        // The preset name belongs to the all-or-nothing rule too: a refused document must not
        // rename the slot.
        EXPECT_STREQ(plug.PresetName(0).Get(), "empty 0") << c.what;
    }
}

TEST(PluginBaseState, LengthsAndPositionsOutsideTheChunkAreRefused)
{
    const std::string text = Document(kVolume5);
    struct Case {
        const char* what;
        // Kept in 64 bits so that a size plus one can be listed without narrowing; it is cut to 32
        // bits when it is written to the chunk.
        std::int64_t length;
        int start;
    };
    // INT32_MAX - 2 plus the four bytes of the length field passes the 32-bit limit, so a plain
    // int sum could wrap and look small. Start 2 takes half of the length field together with the
    // first two characters of the text, which gives a number far beyond the chunk.
    const Case cases[] = {
        {"negative length", -1, 0},
        {"zero length", 0, 0},
        {"length beyond the chunk", static_cast<std::int64_t>(text.size()) + 1, 0},
        {"length that overflows 32 bits with the start", INT32_MAX - 2, 0},
        {"negative start", static_cast<std::int64_t>(text.size()), -1},
        {"start past the length field", static_cast<std::int64_t>(text.size()), 2},
    };
    for (const Case& c : cases) {
        P plug;
        IStateChunk chunk;
        chunk.AppendInt32(static_cast<std::int32_t>(c.length));
        chunk.AppendBytes(text.data(), static_cast<int>(text.size()));
        EXPECT_EQ(plug.ReadState(&chunk, c.start), 0) << c.what;
        EXPECT_EQ(plug.Value(P::kInVolume), 0.0) << c.what;
        EXPECT_TRUE(plug.mChanged.empty()) << c.what;
    }
    P plug;
    EXPECT_EQ(plug.ReadState(nullptr, 0), 0);
    // The record fits the chunk exactly, so it is the length of zero itself that is refused.
    IStateChunk zeroOnly;
    zeroOnly.AppendInt32(0);
    EXPECT_EQ(plug.ReadState(&zeroOnly, 0), 0) << "four bytes of length 0";
}

TEST(PluginBaseState, TwoRecordsReadOneAfterTheOther)
{
    P plug;
    IStateChunk chunk = Record(Document(kVolume5));
    const int firstSize = chunk.Size();
    const std::string second = Document(kMode2, kIdentity, " name=\"Second\"");
    chunk.AppendInt32(static_cast<std::int32_t>(second.size()));
    chunk.AppendBytes(second.data(), static_cast<int>(second.size()));
    // The returned position is where the next record starts. The mode is still 1 after this call,
    // so the first read stopped at the end of its own record.
    ASSERT_EQ(plug.ReadState(&chunk, 0), firstSize);
    EXPECT_EQ(plug.Value(P::kMode), 1.0);
    ASSERT_EQ(plug.ReadState(&chunk, firstSize), chunk.Size());
    EXPECT_EQ(plug.Value(P::kMode), 2.0);
    EXPECT_STREQ(plug.PresetName(0).Get(), "Second");
}

TEST(PluginBaseState, LongPresetNamesAreCut)
{
    P plug;
    // An overlong name is no reason to refuse the document: the read succeeds and the name is cut
    // to 255 characters.
    IStateChunk chunk = Record(Document(kVolume5, kIdentity, " name=\"" + std::string(300, 'n') + "\""));
    ASSERT_GT(plug.ReadState(&chunk, 0), 0);
    EXPECT_EQ(plug.PresetName(0).GetLength(), 255);
}

TEST(PluginBaseState, WritersAppendAndNeverReportEqual)
{
    P plug;
    IStateChunk chunk;
    // Two bytes already in the chunk must survive the write, and the new record then starts at
    // offset 2, which is where it is read from.
    chunk.AppendBytes("xy", 2);
    ASSERT_TRUE(plug.WriteState(&chunk));
    EXPECT_EQ(std::memcmp(chunk.GetBytes(), "xy", 2), 0);
    EXPECT_GT(plug.ReadState(&chunk, 2), 0);
    EXPECT_FALSE(plug.StateEquals(chunk.GetBytes(), 2));
    EXPECT_FALSE(plug.WriteState(nullptr));
    // Three values are too few for eight parameters. The call has to fail before it appends
    // anything, or the chunk would keep half a record; the unchanged size shows that.
    const std::vector<double> tooShort(3, 0.0);
    const int size = chunk.Size();
    EXPECT_FALSE(plug.SerializePresetParam2XMLString(tooShort, &chunk, "x"));
    EXPECT_EQ(chunk.Size(), size);
}

TEST(PluginBaseState, CommaDecimalLocaleWritesAndReadsTheSameBytes)
{
    P plug;
    SetFixedState(plug);
    plug.Set(P::kDupFirst, 7.0);
    IStateChunk inC;
    // The reference bytes have to be written before the locale object exists, so that the later
    // write can be compared with them.
    ASSERT_TRUE(plug.WriteState(&inC));
    CommaLocale locale;
    OSTREL_NEED_COMMA_LOCALE(locale);
    IStateChunk inComma;
    ASSERT_TRUE(plug.WriteState(&inComma));
    EXPECT_EQ(RecordText(inComma), RecordText(inC));
    P target;
    ASSERT_GT(target.ReadState(&inC, 0), 0);
    // Exact comparison works because the fixed values fit in six decimals and kDupFirst was set to
    // the 7 that reading leaves there.
    EXPECT_EQ(target.Values(), plug.Values());
}
