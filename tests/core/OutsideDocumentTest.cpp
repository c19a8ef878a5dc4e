// Documents from outside: the limits hold in every reader (state chunk, preset file, plain text), and
// files that are not regular, too large or hostile are refused without blocking and change nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/OutsideDocument.h"
#include "core/PresetDocument.h"
#include "support/HostileDocuments.h"
#include "support/TempDir.h"
#include "tests/core/StateTestPlugin.h"

namespace {

using P = StateTestPlugin;
using Status = OutsideDocument::FileStatus;

// Vendor and product match what the readers below ask for. The volume of 5 differs from the 0.0 of
// a new plug-in, so the value alone tells whether the document was applied.
const std::string kGood = "<?xml version=\"1.0\" ?>\n<PresetXMLTree version=\"1\"><PluginVendor>Velmorande"
                          "</PluginVendor><PluginName>Ostrel</PluginName><PluginVersion>1</PluginVersion>"
                          "<Preset name=\"From Outside\"><Parameter><Param name=\"In Volume L\" val=\"5\" />"
                          "</Parameter></Preset></PresetXMLTree>\n";

// A state record is a four-byte length followed by the text without a terminator.
IStateChunk Record(const std::string& text)
{
    IStateChunk chunk;
    chunk.AppendInt32(static_cast<std::int32_t>(text.size()));
    chunk.AppendBytes(text.data(), static_cast<int>(text.size()));
    return chunk;
}

} // namespace

TEST(OutsideDocument, EveryReaderTakesWhatKeepsTheLimitsAndRefusesTheRestChangingNothing)
{
    ostrel::test::TempDir dir("outside");
    // Each variant carries its own verdict, and all readers below have to agree with it.
    for (const auto& doc : ostrel::test::HostileVariants(kGood)) {
        PresetDocument read;
        EXPECT_EQ(PresetDocument::Read(doc.text.c_str(), "Velmorande", "Ostrel", &read), doc.acceptable)
            << doc.what;

        P fromChunk;
        const IStateChunk chunk = Record(doc.text);
        EXPECT_EQ(fromChunk.ReadState(&chunk, 0) > 0, doc.acceptable) << doc.what;
        EXPECT_EQ(fromChunk.Value(P::kInVolume), doc.acceptable ? 5.0 : 0.0) << doc.what;
        // Reading a state records its parameter changes here, so a refused document must leave the
        // list empty as well as the value unchanged.
        EXPECT_EQ(fromChunk.mChanged.empty(), !doc.acceptable) << doc.what;

        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before it is loaded. Opening it again in the next round truncates the old text.
        std::ofstream(dir.File("doc.vlp"), std::ios::binary) << doc.text;
        P fromFile;
        StrBuf name("keep");
        EXPECT_EQ(fromFile.LoadPresetXMLFile("Velmorande", "Ostrel", "1", (dir.Path() + "/").c_str(), "doc",
                                             ".vlp", &name, false, false, nullptr),
                  doc.acceptable)
            << doc.what;
        EXPECT_EQ(fromFile.Value(P::kInVolume), doc.acceptable ? 5.0 : 0.0) << doc.what;
        EXPECT_STREQ(name.Get(), doc.acceptable ? "From Outside" : "keep") << doc.what;
        EXPECT_EQ(PresetDocument::IsXmlFile(dir.File("doc.vlp").c_str()), doc.acceptable) << doc.what;
    }
}

TEST(OutsideDocument, FilesAreReadOnlyWhenRegularAndSmallEnoughWithoutBlocking)
{
    ostrel::test::TempDir dir("outside");
    std::ofstream(dir.File("good.vlp"), std::ios::binary) << kGood;
    // One byte over the limit, the smallest size that has to be refused.
    std::ofstream(dir.File("big.vlp"), std::ios::binary) << std::string(OutsideDocument::kMaxBytes + 1, ' ');
    ASSERT_EQ(mkfifo(dir.File("fifo.vlp").c_str(), 0600), 0); // no writer: a blocking open never returns
    // The last path uses a regular file as if it were a folder. Opening it fails although good.vlp
    // exists, and this counts as missing.
    const struct {
        std::string path;
        Status status;
    } cases[] = {
        {dir.File("good.vlp"), Status::kRead},      {dir.File("missing.vlp"), Status::kMissing},
        {dir.Path(), Status::kNotRegular},          {dir.File("fifo.vlp"), Status::kNotRegular},
        {"/dev/zero", Status::kNotRegular},         {dir.File("big.vlp"), Status::kTooLarge},
        {dir.File("good.vlp/x"), Status::kMissing},
    };
    for (const auto& c : cases) {
        std::string text = "before";
        EXPECT_EQ(OutsideDocument::ReadFile(c.path.c_str(), OutsideDocument::kMaxBytes, &text), c.status)
            << c.path;
        EXPECT_EQ(text, c.status == Status::kRead ? kGood : "before") << c.path;
        P plug;
        // The folder keeps its slash: "/dev/zero" becomes "/dev/" and "zero". The extension is
        // passed empty because the file part already contains it.
        const std::string folder = c.path.substr(0, c.path.rfind('/') + 1);
        const std::string file = c.path.substr(folder.size());
        EXPECT_EQ(plug.LoadPresetXMLFile("Velmorande", "Ostrel", "1", folder.c_str(), file.c_str(), "",
                                         nullptr, false, false, nullptr),
                  c.status == Status::kRead)
            << c.path;
    }
    if (geteuid() != 0) { // permissions do not bind the superuser
        std::ofstream(dir.File("locked.vlp"), std::ios::binary) << kGood;
        chmod(dir.File("locked.vlp").c_str(), 0);
        std::string text;
        // The document is longer than the 100 bytes allowed here, yet the missing permission is
        // what gets reported, not the size.
        EXPECT_EQ(OutsideDocument::ReadFile(dir.File("locked.vlp").c_str(), 100, &text), Status::kUnreadable);
    }
}
