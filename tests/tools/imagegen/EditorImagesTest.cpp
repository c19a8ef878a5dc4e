// The editor's generated images: present in the built bundle, decodable, of the table's sizes, in bands
// of one frame that decode on their own, every frame distinct from the next, the same bytes from another
// run of the generator, and the list of what it made.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "editor/EditorImageTable.h"
#include "platform/raster/RasterBitmap.h"
#include "platform/raster/RasterPngBands.h"
#include "support/FolderEntries.h"
#include "support/ReadWholeFile.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "tests/platform/raster/FontConfigWithout.h"

extern char** environ;

namespace {

struct Decoded {
    bool ok = false;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// libpng's own decoder, independent of the raster kit the generator writes with.
Decoded Decode(const std::string& path)
{
    Decoded decoded;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return decoded;
    }
    image.format = PNG_FORMAT_RGBA;
    decoded.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return decoded;
    }
    decoded.ok = true;
    decoded.width = static_cast<int>(image.width);
    decoded.height = static_cast<int>(image.height);
    return decoded;
}

std::string BundleImage(const char* file)
{
    return std::string(OSTREL_BUNDLE_IMAGES) + "/" + file;
}

bool FirstOfFile(const EditorImageTable::Entry& entry)
{
    return EditorImageTable::FindFile(entry.file) == &entry;
}

// Runs the generator into a folder, its standard error into the file when one is given; its exit code,
// or -1 when it could not run.
int RunGenerator(const std::string& folder, const std::string& errorsPath = "")
{
    std::vector<char*> argv = {const_cast<char*>(OSTREL_IMAGEGEN), const_cast<char*>(folder.c_str()),
                               nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errorsPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, 2, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, OSTREL_IMAGEGEN, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// The generator's own lines of what it wrote on standard error; a sanitizer's report at exit is left out.
std::string GeneratorLines(const std::string& errors)
{
    std::string lines;
    std::istringstream text(errors);
    for (std::string line; std::getline(text, line);) {
        if (line.rfind("ostrel-imagegen: ", 0) == 0) {
            lines += line + "\n";
        }
    }
    return lines;
}

TEST(EditorImages, EveryFileInTheBundleDecodesAtItsTableSize)
{
    int files = 0;
    for (const EditorImageTable::Entry& entry : EditorImageTable::kEntries) {
        if (!FirstOfFile(entry)) {
            continue;
        }
        ++files;
        const Decoded image = Decode(BundleImage(entry.file));
        ASSERT_TRUE(image.ok) << entry.file;
        EXPECT_EQ(image.width, entry.PixelWidth()) << entry.file;
        EXPECT_EQ(image.height, entry.PixelHeight()) << entry.file;
        EXPECT_EQ(image.height % entry.frames, 0) << entry.file;
    }
    EXPECT_EQ(files, 68);
    // The bundle holds those files and nothing else.
    int found = 0;
    for (const auto& item : std::filesystem::directory_iterator(OSTREL_BUNDLE_IMAGES)) {
        EXPECT_NE(EditorImageTable::FindFile(item.path().filename().string()), nullptr) << item.path();
        ++found;
    }
    EXPECT_EQ(found, 68);
}

// Each frame decodes on its own to the pixels libpng reads from the whole file.
TEST(EditorImages, EveryFrameDecodesOnItsOwnAsTheWholeFileReads)
{
    for (const EditorImageTable::Entry& entry : EditorImageTable::kEntries) {
        if (!FirstOfFile(entry)) {
            continue;
        }
        const Decoded image = Decode(BundleImage(entry.file));
        ASSERT_TRUE(image.ok) << entry.file;
        const auto bands = RasterPngBands::Open(BundleImage(entry.file).c_str());
        ASSERT_NE(bands, nullptr) << entry.file;
        ASSERT_EQ(bands->Bands(), entry.frames) << entry.file;
        const int frameRows = entry.frameHeight * EditorImageTable::kPixelsPerUnit;
        for (int frame = entry.frames - 1; frame >= 0; --frame) {
            const auto rows = bands->DecodeRows(frame * frameRows, (frame + 1) * frameRows);
            ASSERT_NE(rows, nullptr) << entry.file << " frame " << frame + 1;
            for (int y = 0; y < frameRows; ++y) {
                for (int x = 0; x < image.width; ++x) {
                    const std::uint8_t* rgba =
                        &image.rgba[(static_cast<std::size_t>(frame * frameRows + y) * image.width + x) * 4];
                    ASSERT_EQ(rows->Row(y)[x], RasterColor(rgba[3], rgba[0], rgba[1], rgba[2]))
                        << entry.file << " frame " << frame + 1 << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(EditorImages, EachFrameDiffersFromTheNext)
{
    for (const EditorImageTable::Entry& entry : EditorImageTable::kEntries) {
        if (!FirstOfFile(entry) || entry.frames < 2) {
            continue;
        }
        const Decoded image = Decode(BundleImage(entry.file));
        ASSERT_TRUE(image.ok) << entry.file;
        const std::size_t frameBytes = image.rgba.size() / static_cast<std::size_t>(entry.frames);
        for (int frame = 1; frame < entry.frames; ++frame) {
            const std::uint8_t* previous = image.rgba.data() + (frame - 1) * frameBytes;
            const std::uint8_t* current = previous + frameBytes;
            EXPECT_NE(std::memcmp(previous, current, frameBytes), 0) << entry.file << " frame " << frame + 1;
        }
    }
}

// A knob leaves the strip its value box covers clear, so the panel's label beneath it shows.
TEST(EditorImages, KnobsLeaveTheirValueBoxStripClear)
{
    struct Knob {
        const char* file;
        int box; // units: the value box of the knob's text style
    };
    const Knob knobs[] = {
        {"knob_large_grey.png", 14}, {"knob_med_black.png", 14},   {"knob_med_blue.png", 14},
        {"knob_med_red.png", 14},    {"knob_mini_black.png", 13},  {"knob_small_black.png", 14},
        {"knob_small_red.png", 14},  {"knob_small_white.png", 14}, {"knob_sat_stage.png", 14}};
    for (const Knob& knob : knobs) {
        const EditorImageTable::Entry* entry = EditorImageTable::FindFile(knob.file);
        ASSERT_NE(entry, nullptr) << knob.file;
        const Decoded image = Decode(BundleImage(knob.file));
        ASSERT_TRUE(image.ok) << knob.file;
        const int frameRows = image.height / entry->frames;
        const int stripRows = knob.box * EditorImageTable::kPixelsPerUnit;
        for (int frame = 0; frame < entry->frames; ++frame) {
            int opaque = 0;
            for (int row = frameRows * (frame + 1) - stripRows; row < frameRows * (frame + 1); ++row) {
                for (int x = 0; x < image.width; ++x) {
                    opaque += image.rgba[(static_cast<std::size_t>(row) * image.width + x) * 4 + 3] != 0;
                }
            }
            ASSERT_EQ(opaque, 0) << knob.file << " frame " << frame + 1;
        }
    }
}

// The list of what a run made is what the build copies into the bundle.
TEST(EditorImages, AnotherRunWritesTheSameBytesAndListsWhatItMade)
{
    const ostrel::test::TempDir folder("imagegen");
    const std::string out = folder.File("img");
    ASSERT_EQ(RunGenerator(out), 0);
    std::vector<std::string> expected;
    for (const EditorImageTable::Entry& entry : EditorImageTable::kEntries) {
        if (!FirstOfFile(entry)) {
            continue;
        }
        expected.push_back(entry.file);
        const std::string fresh = ostrel::test::ReadWholeFile(out + "/" + entry.file);
        ASSERT_FALSE(fresh.empty()) << entry.file;
        EXPECT_TRUE(fresh == ostrel::test::ReadWholeFile(BundleImage(entry.file))) << entry.file;
    }
    std::vector<std::string> listed;
    std::istringstream list(ostrel::test::ReadWholeFile(out + "/images.list"));
    for (std::string name; std::getline(list, name);) {
        listed.push_back(name);
    }
    EXPECT_EQ(listed, expected);
}

// Without the editor's font in a style it draws, the generator makes nothing (a substitute would change
// the images) and names each missing style's font and its package.
TEST(EditorImages, GeneratorRefusesToDrawWithoutTheEditorsFont)
{
    const std::string dejaVu = "the font DejaVu Sans is not installed (Debian package fonts-dejavu-core)";
    const std::string bold =
        "the font DejaVu Sans (bold) is not installed (Debian package fonts-dejavu-core)";
    struct Case {
        const char* rejected;
        std::string told;
    };
    const Case cases[] = {
        {ostrel::test::kRejectDejaVuSans,
         "ostrel-imagegen: " + dejaVu + "; the editor's images are drawn with it alone\n" +
             "ostrel-imagegen: " + bold + "; the editor's images are drawn with it alone\n"},
        {ostrel::test::kRejectDejaVuSansBold,
         "ostrel-imagegen: " + bold + "; the editor's images are drawn with it alone\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rejected);
        const ostrel::test::FontConfigWithout config(c.rejected);
        const ostrel::test::ScopedEnv fonts("FONTCONFIG_FILE", config.File().c_str());
        const ostrel::test::TempDir folder("imagegen");
        EXPECT_EQ(RunGenerator(folder.File("img"), folder.File("errors")), 1);
        EXPECT_EQ(GeneratorLines(ostrel::test::ReadWholeFile(folder.File("errors"))), c.told);
        EXPECT_TRUE(ostrel::test::FolderEntries(folder.File("img")).empty());
    }
}

TEST(EditorImages, GeneratorFailsClearlyWhereItCannotWrite)
{
    const ostrel::test::TempDir folder("imagegen");
    // A file where the output folder should be.
    const std::string blocked = folder.File("taken");
    {
        std::FILE* f = std::fopen(blocked.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    EXPECT_NE(RunGenerator(blocked), 0);
    EXPECT_NE(RunGenerator(blocked + "/img"), 0);
}

} // namespace
