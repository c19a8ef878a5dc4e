// Preset files: save, check, load into the parameters and into a slot; failures lose nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/SpecialFiles.h"
#include "support/TempDir.h"
#include "tests/core/FileSizeLimit.h"
#include "tests/core/StateTestPlugin.h"
#include "tests/core/TestFiles.h"

namespace {

using P = StateTestPlugin;

// Vendor and product have to equal the names in a file for it to load. The version does not:
// Document() writes 0.1 and still loads.
const char kVendor[] = "Velmorande";
const char kProduct[] = "Ostrel";
const char kVersion[] = "1.4.13";
const char kExt[] = ".vlp";

// GoogleTest builds a new fixture for each test, so each starts with its own directory and files
// cannot leak from one test to another.
class PresetFiles : public ::testing::Test {
protected:
    // The trailing slash is required, because folder, file name and extension are joined without a
    // separator.
    std::string Folder() const { return mDir.Path() + "/"; }

    bool Save(P& plug, const char* file, StrBuf* name, bool presetOnly = false, const StrBuf* data = nullptr)
    {
        // Saving replaces the folder text with the full path of the file, so a local copy is
        // passed and thrown away.
        StrBuf folder(Folder().c_str());
        return plug.SavePresetXMLFile(kVendor, kProduct, kVersion, &folder, file, kExt, name, presetOnly,
                                      data != nullptr, data);
    }
    // Data is requested exactly when a buffer is given. Passing another product asks for a file
    // that belongs to a different plug-in.
    bool Load(P& plug, const char* file, StrBuf* name, bool presetOnly, StrBuf* data = nullptr,
              const char* product = kProduct)
    {
        return plug.LoadPresetXMLFile(kVendor, product, kVersion, Folder().c_str(), file, kExt, name,
                                      presetOnly, data != nullptr, data);
    }
    void WriteFile(const char* file, const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the text is on file before a
        // test loads it.
        std::ofstream(Folder() + file + kExt, std::ios::binary) << text;
    }
    std::string Document(const std::string& params, const char* product = kProduct)
    {
        return std::string("<?xml version=\"1.0\" ?>\n<PresetXMLTree version=\"1\"><PluginVendor>Velmorande"
                           "</PluginVendor><PluginName>") +
               product +
               "</PluginName><PluginVersion>0.1</PluginVersion><Preset name=\"From File\"><Parameter>" +
               params + "</Parameter></Preset></PresetXMLTree>\n";
    }

    ostrel::test::TempDir mDir{"presets"};
};

} // namespace

TEST_F(PresetFiles, SaveWritesTheStateLayoutAndReportsPathAndName)
{
    P plug;
    plug.Set(P::kInVolume, -3.5);
    plug.RenamePreset(0, "Mix & Master");
    StrBuf folder(Folder().c_str());
    StrBuf name;
    ASSERT_TRUE(plug.SavePresetXMLFile(kVendor, kProduct, kVersion, &folder, "Kick Drum", kExt, &name, false,
                                       false, nullptr));
    // The folder argument works both ways: it goes in as the folder and comes back as the complete
    // path.
    EXPECT_EQ(std::string(folder.Get()), Folder() + "Kick Drum.vlp");
    EXPECT_STREQ(name.Get(), "Mix & Master") << "an empty name takes the current preset's";
    IStateChunk state;
    ASSERT_TRUE(plug.WriteState(&state));
    // The state starts with a four-byte length, which is skipped; the text after it must equal the
    // file byte for byte.
    EXPECT_EQ(ReadWholeFile(folder.Get()), std::string(reinterpret_cast<const char*>(state.GetBytes()) + 4,
                                                       static_cast<size_t>(state.Size() - 4)));
}

TEST_F(PresetFiles, SaveWithDataAndPresetParametersOnly)
{
    P plug;
    StrBuf name("Named");
    StrBuf data("free <text>");
    ASSERT_TRUE(Save(plug, "p", &name, true, &data));
    const std::string text = ReadWholeFile(Folder() + "p.vlp");
    // Fixes the order of version, data and preset, and the escaping of angle brackets, without
    // which the data would read as a tag.
    EXPECT_NE(text.find("    <PluginVersion>1.4.13</PluginVersion>\n    <Data>free &lt;text&gt;</Data>\n"
                        "    <Preset name=\"Named\">\n"),
              std::string::npos);
    EXPECT_EQ(text.find("\"Bypass\""), std::string::npos) << "global settings are not preset parameters";
    EXPECT_NE(text.find("\"Freq\""), std::string::npos);

    // The old text must be replaced by the unescaped data, which closes the round trip.
    StrBuf readData("old"), readName;
    P other;
    ASSERT_TRUE(Load(other, "p", &readName, false, &readData));
    EXPECT_STREQ(readData.Get(), "free <text>");
    EXPECT_STREQ(readName.Get(), "Named");
}

TEST_F(PresetFiles, SavingRefusesWhatIsNotAFileAndFollowsALink)
{
    using namespace ostrel::test;
    P plug;
    plug.Set(P::kRatio, 10.0);
    for (Special kind : kAllSpecials) {
        const std::string path = MakeSpecial(kind, Folder() + SpecialName(kind) + kExt);
        ASSERT_FALSE(path.empty()) << SpecialName(kind) << " cannot be made here";
        // The path is split again into folder and file name; the extension goes in empty because
        // the name already ends with it.
        const std::size_t slash = path.rfind('/');
        StrBuf folder(path.substr(0, slash + 1).c_str()), name("Odd");
        EXPECT_FALSE(plug.SavePresetXMLFile(kVendor, kProduct, kVersion, &folder,
                                            path.substr(slash + 1).c_str(), "", &name, false, false, nullptr))
            << SpecialName(kind);
        // The refused save must leave the object as it was, not put a regular file in its place.
        EXPECT_TRUE(IsSpecial(kind, path)) << SpecialName(kind);
    }

    TempDir elsewhere("elsewhere");
    const std::string link = Folder() + "linked" + kExt;
    // The target does not exist yet, so the save has to create it through the link, in another
    // folder.
    ASSERT_EQ(symlink(elsewhere.File("real.vlp").c_str(), link.c_str()), 0);
    StrBuf name("Linked");
    ASSERT_TRUE(Save(plug, "linked", &name));
    // Renaming a finished file over the link would replace the link itself. Loading from the
    // target folder below proves that the content arrived there.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    P loaded;
    StrBuf loadedName;
    ASSERT_TRUE(loaded.LoadPresetXMLFile(kVendor, kProduct, kVersion, (elsewhere.Path() + "/").c_str(),
                                         "real", kExt, &loadedName, false, false, nullptr));
    EXPECT_EQ(loaded.Value(P::kRatio), 10.0);
}

TEST_F(PresetFiles, LoadAppliesPresetParametersWithoutHandlerOrSlotChange)
{
    P source;
    // Bypass is a global setting and the ratio a preset parameter, so the two loads below can be
    // told apart by their values.
    source.Set(P::kBypass, 1.0);
    source.Set(P::kRatio, 10.0);
    StrBuf name("Saved");
    ASSERT_TRUE(Save(source, "all", &name));

    P plug;
    plug.MakePresetFromNamedParams("Working", {});
    // A copy of the bytes, not a pointer, since the slot must be compared with its earlier
    // content. The explicit size matters because the length prefix can contain zero bytes.
    const std::string slotBefore(reinterpret_cast<const char*>(plug.GetPresetSlot(0)->mChunk.GetBytes()),
                                 static_cast<size_t>(plug.GetPresetSlot(0)->mChunk.Size()));
    StrBuf loadedName, data("untouched");
    ASSERT_TRUE(Load(plug, "all", &loadedName, true, &data));
    EXPECT_EQ(plug.Value(P::kRatio), 10.0);
    EXPECT_EQ(plug.Value(P::kBypass), 0.0) << "only preset parameters";
    EXPECT_STREQ(loadedName.Get(), "Saved");
    EXPECT_STREQ(data.Get(), "untouched") << "a file without Data leaves the data alone";
    EXPECT_TRUE(plug.mChanged.empty());
    EXPECT_STREQ(plug.PresetName(0).Get(), "Working");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(plug.GetPresetSlot(0)->mChunk.GetBytes()),
                          static_cast<size_t>(plug.GetPresetSlot(0)->mChunk.Size())),
              slotBefore);
    // A null name is allowed when the caller does not want it. Without the preset filter the same
    // file now sets Bypass too.
    ASSERT_TRUE(Load(plug, "all", nullptr, false));
    EXPECT_EQ(plug.Value(P::kBypass), 1.0);
}

TEST_F(PresetFiles, LoadClampsAndChangesOnlyNamedParameters)
{
    WriteFile("hand",
              Document("<Param name=\"In Volume L\" val=\"40\" /><Param name=\"Mode\" val=\"nan\" />"));
    P plug;
    ASSERT_TRUE(Load(plug, "hand", nullptr, false));
    // The 40 in the file is above the parameter's maximum and is cut to 24.
    EXPECT_EQ(plug.Value(P::kInVolume), 24.0);
    // NaN fails every comparison with a bound, so a plain range check could let it through; the
    // parameter must still end on a real value.
    EXPECT_EQ(plug.Value(P::kMode), 1.0);
    // The file does not name this parameter, so it keeps its default of 4.
    EXPECT_EQ(plug.Value(P::kRatio), 4.0);
}

TEST_F(PresetFiles, RefusedFilesChangeNothing)
{
    struct Case {
        const char* file;
        const char* product;
        std::string text; // empty: no file is written
    };
    const std::string volume = "<Param name=\"In Volume L\" val=\"5\" />";
    // Each case fails for its own reason. In "foreign" a valid volume stands before the unknown
    // element, so a reader that applied values while parsing would already have set it to 5.
    // "noversion" shows that the version element must be present, even though its value is not
    // compared.
    const Case cases[] = {
        {"missing", kProduct, ""},
        {"notxml", kProduct, "<PresetXMLTree><PluginVendor>"},
        {"other", "Other", Document(volume)},
        {"foreign", kProduct, Document(volume + "<Other />" + volume)},
        {"noversion", kProduct,
         "<PresetXMLTree><PluginVendor>Velmorande</PluginVendor><PluginName>Ostrel</PluginName><Preset "
         "name=\"x\"><Parameter>" +
             volume + "</Parameter></Preset></PresetXMLTree>"},
    };
    for (const Case& c : cases) {
        if (!c.text.empty())
            WriteFile(c.file, c.text);
        P plug;
        // Both buffers start with a known text, so a partial result from a refused file would
        // show.
        StrBuf name("keep"), data("keep");
        EXPECT_FALSE(Load(plug, c.file, &name, false, &data, c.product)) << c.file;
        EXPECT_EQ(plug.Value(P::kInVolume), 0.0) << c.file;
        EXPECT_STREQ(name.Get(), "keep") << c.file;
        // The slot path is tested on the same file: a refusal must leave the slot uninitialized
        // and with its numbered name.
        IPresetSlot slot(7);
        EXPECT_FALSE(plug.LoadPresetXMLFileIntoPreset(kVendor, c.product, kVersion, &slot, Folder().c_str(),
                                                      c.file, kExt, false))
            << c.file;
        EXPECT_FALSE(slot.mInitialized) << c.file;
        EXPECT_STREQ(slot.mName, "empty 7") << c.file;
    }
    std::filesystem::create_directory(Folder() + "dir.vlp");
    P plug;
    EXPECT_FALSE(Load(plug, "dir", nullptr, false)) << "an unreadable file";
}

TEST_F(PresetFiles, CheckOnlyAsksForWellFormedXml)
{
    P plug;
    WriteFile("other", Document("", "Other"));
    WriteFile("broken", "<a>");
    // The file belongs to another product and would not load, yet the check passes because it
    // looks no further than the XML.
    EXPECT_TRUE(plug.CheckPresetXMLFile(kVendor, kProduct, kVersion, Folder().c_str(), "other", kExt));
    EXPECT_FALSE(plug.CheckPresetXMLFile(kVendor, kProduct, kVersion, Folder().c_str(), "broken", kExt));
    EXPECT_FALSE(plug.CheckPresetXMLFile(kVendor, kProduct, kVersion, Folder().c_str(), "missing", kExt));
}

TEST_F(PresetFiles, LoadIntoPresetFillsDefaultsAndKeepsValuesUnclamped)
{
    WriteFile("slot",
              Document("<Param name=\"In Volume L\" val=\"40\" /><Param name=\"Bypass\" val=\"1\" />"));
    P plug;
    // Differs from the default of 4, so the slot text shows whether missing parameters come from
    // the defaults or from the current values.
    plug.Set(P::kRatio, 12.0);
    IPresetSlot slot(3);
    ASSERT_TRUE(plug.LoadPresetXMLFileIntoPreset(kVendor, kProduct, kVersion, &slot, Folder().c_str(), "slot",
                                                 kExt, true));
    EXPECT_TRUE(slot.mInitialized);
    EXPECT_STREQ(slot.mName, "From File");
    // Skips the four-byte length in front of the text.
    const std::string text(reinterpret_cast<const char*>(slot.mChunk.GetBytes()) + 4,
                           static_cast<size_t>(slot.mChunk.Size() - 4));
    // Loaded straight into the parameters the same 40 becomes 24; in a slot it stays as written.
    EXPECT_NE(text.find("\"In Volume L\" val=\"40.000000\""), std::string::npos);
    EXPECT_NE(text.find("\"Bypass\" val=\"0.000000\""), std::string::npos) << "filtered: the default";
    EXPECT_NE(text.find("\"Comp0 Ratio\" val=\"4.000000\""), std::string::npos) << "unnamed: the default";
    // Filling a slot must not touch the live parameters.
    EXPECT_EQ(plug.Value(P::kRatio), 12.0);
    EXPECT_EQ(plug.Value(P::kInVolume), 0.0);
}

TEST_F(PresetFiles, FailedSaveKeepsTheOldFile)
{
    P plug;
    StrBuf name("first");
    ASSERT_TRUE(Save(plug, "keep", &name));
    const std::string before = ReadWholeFile(Folder() + "keep.vlp");
    // Makes the new content differ from the old, so that an overwritten file cannot pass for the
    // kept one.
    plug.Set(P::kRatio, 9.0);
    bool ok = true;
    {
        // Half the old size makes the write fail partway, after some bytes could already have been
        // written. The block ends the limit object's life before the results are checked.
        FileSizeLimit limit(static_cast<rlim_t>(before.size() / 2));
        // Without an active limit the save would succeed and the test would say nothing about
        // failures.
        ASSERT_TRUE(limit.Active());
        ok = Save(plug, "keep", &name);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadWholeFile(Folder() + "keep.vlp"), before);

    // Missing folders are not created; the save reports failure.
    StrBuf missing((Folder() + "no/such/").c_str());
    EXPECT_FALSE(plug.SavePresetXMLFile(kVendor, kProduct, kVersion, &missing, "x", kExt, &name, false, false,
                                        nullptr));
}
