// Image files shared by the process: loading reads headers only, a file's frames are decoded when
// first drawn, its scaled copies are shared by every GUI object, and a file that cannot be decoded
// draws nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gui/framework/IPanelControl.h"
#include "gui/framework/SharedImageCache.h"
#include "platform/raster/RasterPng.h"
#include "tests/core/RecordingPlugin.h"
#include "tests/gui/framework/BackBufferDump.h"
#include "tests/gui/framework/StripImages.h"
#include "tests/support/ReadWholeFile.h"
#include "tests/support/TempDir.h"

using ostrel::test::TempDir;

namespace {

constexpr int kKnobId = 1;
constexpr int kFrames = 5;
constexpr int kFramePixels = 40; // 20 x 20 design units at image scale 2
// Both the colour of the panel and the pixel expected where an image draws nothing.
const IColor kBlack(255, 0, 0, 0);

// A GUI object whose bundle images are the PNG files of a folder.
class FileGui : public IGraphics {
public:
    FileGui(PluginBase* plug, std::string folder) : IGraphics(plug, 200, 100, 60), mFolder(std::move(folder))
    {
    }
    // Ignores the id and only joins folder and name. It does not check that the file exists, so a
    // missing file is noticed when the path is opened.
    std::string FindBundleImageFile(int, const char* name) override { return mFolder + "/" + name; }

private:
    std::string mFolder;
};

// One plug-in with its file-backed GUI: a black panel and, once added, a knob at (10, 10).
struct Editor {
    explicit Editor(const std::string& folder) : gui(new FileGui(&plug, folder))
    {
        plug.ConnectGraphics(gui);
        gui->CreateDrawSurfaces();
        // Set before any image is loaded, so that a frame of 40 pixels counts as 20 design units.
        gui->SetImageScale(2.0, 2.0);
        gui->AddBackgroundPanel(&kBlack);
    }
    ~Editor() { DumpBackBufferOnFailure(*gui); }
    // The value picks the frame shown: with five frames 0.0 gives frame 1, 0.5 frame 3 and 1.0
    // frame 5. The control is also kept in the knob member, so that tests can look at its bitmaps.
    StripControl* AddKnob(double value)
    {
        knob = new StripControl(&plug, 10, 10, gui->LoadBitmap(kKnobId, "knob.png", kFrames));
        knob->SetFrameValue(value);
        gui->AddControl(knob);
        return knob;
    }
    // Passes the whole window as the area to draw, so a test does not depend on which controls are
    // marked as changed.
    void DrawAll()
    {
        IRECT all(0, 0, gui->Width(), gui->Height());
        gui->DrawControls(&all);
    }
    // Takes back buffer pixels, not design units. The knob covers 10 to 30 at scale 1 but 15 to 45
    // at 1.5, so the point to test depends on the scale.
    RasterPixel At(int x, int y) const { return gui->GetBackBuffer()->Row(y)[x]; }

    // Declared before the GUI pointer because members are initialised in this order, and the GUI's
    // constructor is handed the plug-in.
    RecordingPlugin plug{1};
    FileGui* gui;
    StripControl* knob = nullptr;
};

// Gives each test a knob.png written with one band per frame. A decode count then tells how many
// frames were needed.
class SharedImages : public ::testing::Test {
protected:
    SharedImages()
    {
        std::unique_ptr<RasterMemBitmap> strip(MakeStrip(kFrames, kFramePixels, kFramePixels));
        EXPECT_TRUE(RasterWritePNG(strip.get(), dir.File("knob.png").c_str(), kFramePixels));
    }
    // Decodes made in the process since the test began.
    int Decodes() const { return SharedImageCache::Process().Decodes() - mDecodesBefore; }

    // Every test has its own folder, so its files are new to the process's cache.
    TempDir dir{"sharedimages"};

private:
    // The process's counter carries on from test to test, so the tests work with differences from
    // this starting value.
    int mDecodesBefore = SharedImageCache::Process().Decodes();
};

// The image file behind a reference (its own, or the one its scaled copy comes from).
SharedImage* FileOf(const IBitmapRef& bitmap)
{
    // The dynamic type tells a scaled copy from a file. A reference without an image gives null
    // through both casts.
    if (auto* scaled = dynamic_cast<ScaledImage*>(bitmap.mImage))
        return scaled->Source();
    return dynamic_cast<SharedImage*>(bitmap.mImage);
}

} // namespace

TEST_F(SharedImages, ALoadedImageHasItsHeaderSizeAndNoPixelsUntilDrawn)
{
    Editor editor(dir.Path());
    const IBitmapRef knob = editor.gui->LoadBitmap(kKnobId, "knob.png", kFrames);
    // W and H measure the whole strip in pixels, 40 x 200, while the frame sizes below are in
    // design units: 40 / 2 = 20.
    EXPECT_EQ(knob.W, kFramePixels);
    EXPECT_EQ(knob.H, kFramePixels * kFrames);
    EXPECT_EQ(knob.N, kFrames);
    EXPECT_EQ(knob.FrameWidth(), 20);
    EXPECT_EQ(knob.FrameHeight(), 20);
    // Not empty means that the size is known. No pixels are needed for that, as the checks below
    // show.
    EXPECT_FALSE(knob.Empty());
    EXPECT_EQ(knob.mData, nullptr);
    ASSERT_NE(knob.mImage, nullptr);
    EXPECT_EQ(knob.mImage->BandsMade(), 0);
    // Loading the same file again gives the same image object and still decodes nothing.
    EXPECT_EQ(editor.gui->LoadBitmap(kKnobId, "knob.png", kFrames).mImage, knob.mImage);
    EXPECT_EQ(Decodes(), 0);
}

TEST_F(SharedImages, TwoGuiObjectsShareOneScaledCopyAndDecodeOnlyTheFramesTheyDraw)
{
    // Each editor has its own plug-in and GUI, so whatever they share comes from the process's
    // cache.
    Editor first(dir.Path()), second(dir.Path());
    first.AddKnob(0.0);
    second.AddKnob(1.0);
    EXPECT_EQ(first.knob->mUnscaled.mImage, second.knob->mUnscaled.mImage);
    first.gui->RescaleControls(836, 740, 1.5, 1.5);
    second.gui->RescaleControls(836, 740, 1.5, 1.5);
    EXPECT_EQ(Decodes(), 0) << "rescaling sizes the copies and scales nothing";
    ASSERT_NE(first.knob->mBitmap.mImage, nullptr);
    EXPECT_EQ(first.knob->mBitmap.mImage, second.knob->mBitmap.mImage);
    EXPECT_EQ(first.knob->mBitmap.mData, nullptr);
    EXPECT_EQ(first.knob->mBitmap.W, 30);
    // The copy is sized from the design size: 100 units of strip height times 1.5 is 150 pixels,
    // or 30 for each of the five frames.
    EXPECT_EQ(first.knob->mBitmap.H, 30 * kFrames);
    EXPECT_EQ(FileOf(first.knob->mBitmap)->ScaledCount(), 1);
    first.DrawAll();
    second.DrawAll();
    EXPECT_EQ(Decodes(), 2) << "frame 1 for the first, frame 5 for the second, each from its own band";
    // Both frames are bands of the one shared copy, although each GUI drew only one of them.
    EXPECT_EQ(first.knob->mBitmap.mImage->BandsMade(), 2);
    first.DrawAll();
    second.DrawAll();
    EXPECT_EQ(Decodes(), 2);
    EXPECT_EQ(first.At(30, 30), FrameColor(1));
    EXPECT_EQ(second.At(30, 30), FrameColor(kFrames));
    EXPECT_EQ(first.knob->mUnscaled.mImage->BandsMade(), 0) << "the file keeps no pixels of its own";
}

TEST_F(SharedImages, AScaledCopyLivesWhileAGuiObjectHoldsIt)
{
    // Used after both editors are gone: the cache keeps the file's entry, and only the scaled
    // copies depend on who holds them.
    SharedImage* file = nullptr;
    {
        Editor first(dir.Path());
        {
            Editor second(dir.Path());
            first.AddKnob(0.0);
            second.AddKnob(0.0);
            first.gui->RescaleControls(836, 740, 0.5, 0.5);
            second.gui->RescaleControls(836, 740, 0.5, 0.5);
            file = FileOf(first.knob->mBitmap);
            ASSERT_NE(file, nullptr);
            EXPECT_EQ(file->ScaledCount(), 1);
            // Clearing drops the first GUI's hold on the 50 % copy. The rescale then adds one at
            // 200 %, while the second GUI keeps the old one alive.
            first.gui->ClearScaledBitmapCache();
            first.gui->RescaleControls(836, 740, 2.0, 2.0);
            EXPECT_EQ(file->ScaledCount(), 2) << "the second GUI object still shows the copy at 50 %";
        }
        // The second editor has gone and its 50 % copy with it, which leaves the first editor's
        // copy at 200 %.
        EXPECT_EQ(file->ScaledCount(), 1);
    }
    EXPECT_EQ(file->ScaledCount(), 0);
}

TEST_F(SharedImages, ARescaleToTheSameSizeKeepsTheFramesAlreadyMade)
{
    // The only GUI object that holds the copy clears its cache and rescales: the copy it gets back
    // is the one it drew, not one to be decoded again. At another size the old copy goes.
    Editor editor(dir.Path());
    editor.AddKnob(0.0);
    editor.gui->RescaleControls(836, 740, 1.5, 1.5);
    editor.DrawAll();
    ASSERT_EQ(Decodes(), 1);
    // Kept to compare identity: an equal copy made anew would have another address and would have
    // lost its frames.
    const BandedImage* drawn = editor.knob->mBitmap.mImage;
    SharedImage* file = FileOf(editor.knob->mBitmap);
    editor.gui->ClearScaledBitmapCache();
    editor.gui->RescaleControls(836, 740, 1.5, 1.5);
    EXPECT_EQ(editor.knob->mBitmap.mImage, drawn);
    editor.DrawAll();
    EXPECT_EQ(Decodes(), 1);
    EXPECT_EQ(editor.At(30, 30), FrameColor(1));
    editor.gui->ClearScaledBitmapCache();
    editor.gui->RescaleControls(836, 740, 0.5, 0.5);
    EXPECT_EQ(file->ScaledCount(), 1) << "the 150 % copy is let go once nothing shows it";
}

TEST_F(SharedImages, DrawingDecodesOnlyWhatIsShownWhenItIsFirstShown)
{
    // A control never rescaled draws its unscaled image a band at a time; a rescaled one its copy.
    for (const bool rescale : {false, true}) {
        // A folder for each pass makes the file new to the cache. Otherwise the second pass would
        // find what the first one opened.
        TempDir own("sharedimages");
        std::unique_ptr<RasterMemBitmap> strip(MakeStrip(kFrames, kFramePixels, kFramePixels));
        ASSERT_TRUE(RasterWritePNG(strip.get(), own.File("knob.png").c_str(), kFramePixels));
        Editor editor(own.Path());
        // Decodes() counts from the start of the test, so the second pass has to subtract what the
        // first one made.
        const int before = Decodes();
        StripControl* knob = editor.AddKnob(0.5);
        // Shares the knob's file but shows frame 5, so its decode can be told from the knob's
        // frame 3.
        StripControl* hidden =
            new StripControl(&editor.plug, 60, 10, editor.gui->LoadBitmap(kKnobId, "knob.png", kFrames));
        hidden->SetFrameValue(1.0);
        hidden->Hide(true);
        editor.gui->AddControl(hidden);
        if (rescale)
            editor.gui->RescaleControls(836, 740, 1.0, 1.0);
        EXPECT_EQ(Decodes(), before) << "rescale " << rescale;
        editor.DrawAll();
        EXPECT_EQ(Decodes(), before + 1) << "rescale " << rescale << ": the hidden control's frame waits";
        EXPECT_EQ(editor.At(15, 15), FrameColor(3)) << "rescale " << rescale;
        // The image is the file itself in the first pass and the scaled copy in the second. In
        // both, only the knob's frame has been made.
        EXPECT_EQ(knob->mBitmap.mImage->BandsMade(), 1) << "rescale " << rescale;
        hidden->Hide(false);
        editor.DrawAll();
        EXPECT_EQ(Decodes(), before + 2) << "rescale " << rescale;
        // The control at x = 60 is 20 units wide, so it covers pixel 75 in both passes, as a
        // rescale to 1.0 moves nothing.
        EXPECT_EQ(editor.At(75, 15), FrameColor(kFrames)) << "rescale " << rescale;
    }
}

TEST_F(SharedImages, AFileThatCannotBeDecodedDrawsNothingAndIsDecodedOnce)
{
    // Damaged after the header, as a plain file (decoded whole) and as one in bands.
    struct Case {
        const char* what;
        int bandRows;
        bool cutInsideData; // else: no image data at all
    };
    const Case cases[] = {{"plain, cut after the header", 0, true},
                          {"plain, no image data", 0, false},
                          {"in bands, a band's data damaged", kFramePixels, true}};
    for (const Case& c : cases) {
        TempDir own("sharedimages");
        const std::string path = own.File("knob.png");
        std::unique_ptr<RasterMemBitmap> strip(MakeStrip(kFrames, kFramePixels, kFramePixels));
        ASSERT_TRUE(RasterWritePNG(strip.get(), path.c_str(), c.bandRows));
        std::string whole = ostrel::test::ReadWholeFile(path);
        // Finds the type field of the first data chunk. In a PNG the four bytes before it hold the
        // chunk's length and the data starts four bytes after its start, so idat + 6 is just past
        // the two-byte zlib header.
        const std::size_t idat = whole.find("IDAT");
        ASSERT_NE(idat, std::string::npos);
        // The loop leaves the last 16 bytes alone: the data chunk's 4-byte checksum and the
        // 12-byte end chunk.
        if (c.bandRows > 0) {
            // Every byte of the image data after the zlib header turned into a stored block's
            // forbidden header: no band inflates.
            for (std::size_t i = idat + 6; i + 16 < whole.size(); ++i)
                whole[i] = '\xff';
        } else {
            // The first cut keeps the chunk's type and the two zlib bytes. The second cuts before
            // the length field, so nothing of the chunk is left.
            whole = c.cutInsideData ? whole.substr(0, idat + 6) : whole.substr(0, idat - 4);
        }
        // The temporary stream is closed at the end of this statement, so the damaged bytes are on
        // disk before the file is read again.
        std::ofstream(path, std::ios::binary) << whole;
        // Proves that the damage works: if the file still decoded, the checks below would say
        // nothing about failures. The unique_ptr frees a bitmap that was returned after all.
        ASSERT_EQ(std::unique_ptr<RasterBitmap>(RasterLoadPNG(path.c_str())), nullptr) << c.what;
        Editor editor(own.Path());
        const int before = Decodes();
        StripControl* knob = editor.AddKnob(0.0);
        // The header is intact, so the control gets its full size of 40 x 200 even though no
        // pixels can follow.
        EXPECT_EQ(knob->mUnscaled.W, kFramePixels) << c.what;
        EXPECT_EQ(knob->mUnscaled.H, kFramePixels * kFrames) << c.what;
        editor.DrawAll();
        EXPECT_EQ(editor.At(15, 15), kBlack.ToPixel()) << c.what;
        const int unscaledDecodes = Decodes() - before;
        EXPECT_EQ(unscaledDecodes, 1) << c.what;
        // At 1.5 the knob's corner moves from 10 to 15, so pixel (15, 15) tested below is still
        // inside it.
        editor.gui->RescaleControls(836, 740, 1.5, 1.5);
        EXPECT_FALSE(knob->mBitmap.Empty()) << c.what << ": the copy has its size";
        editor.DrawAll();
        // Drawn a second time to show that a failure is remembered and not tried again on every
        // draw.
        editor.DrawAll();
        EXPECT_EQ(editor.At(15, 15), kBlack.ToPixel()) << c.what;
        // A file decoded whole failed once for good; a banded one fails once per frame asked for.
        EXPECT_EQ(Decodes() - before, c.bandRows > 0 ? 2 : 1) << c.what << ": a failed decode is kept";
    }
}

TEST_F(SharedImages, TheEditorIsDrawnWithoutTheFilesWhosePixelsDoNotDecodeAndEachIsDecodedOnce)
{
    // The knob is in bands; the others are plain files, decoded whole, some cut short after their
    // header as an interrupted copy leaves them. A PNG reader needs no end chunk once it has every row.
    enum Damage { kWhole, kNoEndChunk, kCutInData, kAbsent };
    struct File {
        const char* name;
        Damage damage;
        // What the test expects: whether the file's pixels can be shown.
        bool drawn;
    };
    const File files[] = {{"knob.png", kWhole, true},
                          {"plain.png", kWhole, true},
                          {"no-end.png", kNoEndChunk, true},
                          {"cut-in-data.png", kCutInData, false},
                          {"missing.png", kAbsent, false}};
    constexpr std::size_t kEndChunkBytes = 12;
    std::unique_ptr<RasterMemBitmap> strip(MakeStrip(kFrames, kFramePixels, kFramePixels));
    std::vector<std::string> notDrawn;
    for (const File& file : files) {
        // A missing file belongs in this list as well, next to those that open but do not decode.
        if (!file.drawn)
            notDrawn.push_back(file.name);
        // The fixture has already written knob.png in bands, and an absent file must not be
        // written at all.
        if (file.damage == kAbsent || file.name == std::string("knob.png"))
            continue;
        const std::string path = dir.File(file.name);
        ASSERT_TRUE(RasterWritePNG(strip.get(), path.c_str()));
        std::string bytes = ostrel::test::ReadWholeFile(path);
        const std::size_t idat = bytes.find("IDAT");
        ASSERT_NE(idat, std::string::npos);
        // Reads the low two bytes of the chunk's big-endian length, so the data must be shorter
        // than 65536 bytes. Bytes 1 and 44, for example, give 256 + 44 = 300. The cast to uint8_t
        // keeps bytes from 128 up from turning negative.
        const std::size_t dataBytes =
            (std::size_t(std::uint8_t(bytes[idat - 2])) << 8) | std::uint8_t(bytes[idat - 1]);
        if (file.damage == kNoEndChunk)
            bytes.resize(bytes.size() - kEndChunkBytes);
        // Keeps the four type bytes and half of the data, so rows are missing and the file cannot
        // be decoded.
        if (file.damage == kCutInData)
            bytes.resize(idat + 4 + dataBytes / 2);
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // The list is compared element by element, so the expected names have to be in sorted order.
    std::sort(notDrawn.begin(), notDrawn.end());
    Editor editor(dir.Path());
    for (const File& file : files) {
        // The position in the array plus one gives each file its own id. This needs the loop
        // variable to be a reference into the array.
        const int id = int(&file - files) + 1;
        const IBitmapRef bitmap = editor.gui->LoadBitmap(id, file.name, kFrames);
        // Only the absent file is empty. The one cut in its data still has a header and thus a
        // size.
        EXPECT_EQ(bitmap.Empty(), file.damage == kAbsent) << file.name;
        // Only this file gets a control. The others are decoded just because the GUI is asked
        // which images cannot be drawn.
        if (file.name == std::string("plain.png")) {
            auto* control = new StripControl(&editor.plug, 60, 10, bitmap);
            control->SetFrameValue(1.0);
            editor.gui->AddControl(control);
        }
    }
    const int before = Decodes();
    const IGraphics::ImageLoads loads = editor.gui->ImageLoadsSoFar();
    // Counts every file asked for, the missing one included.
    EXPECT_EQ(loads.asked, std::size(files));
    EXPECT_EQ(loads.notDrawn, notDrawn);
    EXPECT_EQ(Decodes() - before, 3) << "each plain file whole, the banded knob not at all";
    EXPECT_EQ(editor.gui->ImageLoadsSoFar().notDrawn, notDrawn);
    editor.DrawAll();
    EXPECT_EQ(Decodes() - before, 3) << "asked again and drawn, no file is decoded again";
    EXPECT_EQ(editor.At(75, 15), FrameColor(kFrames));
}

TEST_F(SharedImages, AFileWithoutAValidHeaderIsAMissingImage)
{
    // This file exists but has no PNG header, and it must be treated just like one that is not
    // there.
    std::ofstream(dir.File("text.png"), std::ios::binary) << "not a picture at all, just some text";
    Editor editor(dir.Path());
    const int images = SharedImageCache::Process().Count();
    for (const char* name : {"text.png", "missing.png"}) {
        const IBitmapRef bitmap = editor.gui->LoadBitmap(2, name, 3);
        EXPECT_TRUE(bitmap.Empty()) << name;
        EXPECT_EQ(bitmap.W, 0) << name;
        EXPECT_EQ(bitmap.mImage, nullptr) << name;
    }
    // A failed open leaves no entry behind. The count is compared with an earlier one because the
    // process's cache may hold files of other tests.
    EXPECT_EQ(SharedImageCache::Process().Count(), images);
}

TEST(SharedImageCache, OneImagePerFileWhateverThePath)
{
    TempDir dir("sharedimages");
    std::unique_ptr<RasterMemBitmap> strip(MakeStrip(2, 3, 4));
    ASSERT_TRUE(RasterWritePNG(strip.get(), dir.File("a.png").c_str()));
    // A cache of its own starts without files, so the counts below are exact and need no starting
    // value.
    SharedImageCache cache;
    SharedImage* image = cache.Open(dir.File("a.png"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), 3);
    // Two frames of 4 rows make the strip 8 rows high.
    EXPECT_EQ(image->Height(), 8);
    // This path and the next one spell the same file differently. They must lead to the same
    // entry, or its pixels would be decoded and kept twice.
    EXPECT_EQ(cache.Open(dir.Path() + "/./a.png"), image);
    EXPECT_EQ(
        cache.Open(dir.Path() + "/../" + std::filesystem::path(dir.Path()).filename().string() + "/a.png"),
        image);
    EXPECT_EQ(cache.Open(dir.File("missing.png")), nullptr);
    EXPECT_EQ(cache.Open(""), nullptr);
    EXPECT_EQ(cache.Count(), 1);
    EXPECT_EQ(cache.Decodes(), 0);
}

TEST(SharedImageCache, ThreadsAskingAtOnceShareOneDecode)
{
    TempDir dir("sharedimages");
    std::unique_ptr<RasterMemBitmap> strip(MakeStrip(kFrames, kFramePixels, kFramePixels));
    ASSERT_TRUE(RasterWritePNG(strip.get(), dir.File("knob.png").c_str(), kFramePixels));
    SharedImageCache cache;
    SharedImage* image = cache.Open(dir.File("knob.png"));
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->Banded());
    constexpr int kThreads = 8;
    // Sized before the threads start, so each thread writes only its own element and no lock is
    // needed.
    std::vector<const RasterBitmap*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    // The thread number is captured by value because the loop goes on changing t while the threads
    // run.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] { seen[t] = image->Pixels(2).pixels; });
    // Every thread has to be joined before the results are read, and before a std::thread is
    // destroyed.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(cache.Decodes(), 1);
    ASSERT_NE(seen[0], nullptr);
    // The addresses are compared, not the pixels: all threads must get the one bitmap that was
    // decoded.
    for (const RasterBitmap* pixels : seen)
        EXPECT_EQ(pixels, seen[0]);
    EXPECT_EQ(seen[0]->GetHeight(), kFramePixels);
    // Pixels() counts bands from zero and FrameColor() counts frames from one, so band 2 is frame
    // 3.
    EXPECT_EQ(seen[0]->Row(0)[0], FrameColor(3));
    EXPECT_TRUE(image->Pixels(2).opaque);
}
