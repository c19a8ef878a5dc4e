// A plug-in bundle whose editor lacks its images still opens it in ostrel-host, and says once on
// standard error what is missing, where and why; a whole bundle says nothing, nor does a render.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/CopyFiles.h"
#include "support/FolderEntries.h"
#include "support/ProgramRun.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"
#include "support/UnprivilegedBuild.h"
#include "support/XvfbServer.h"
#include "tests/tools/HostRun.h"

namespace {
namespace fs = std::filesystem;

// A run that hangs fails its row instead of holding the suite.
constexpr const char* kTimeLimit = "120";

// The signature and the header chunk of a PNG file: what the size of an image is read from.
constexpr long kPngHeaderBytes = 33;
// The last chunk of a PNG file, IEND, which holds no data.
constexpr long kPngEndBytes = 12;

// A file below Contents/Resources cut short, as an interrupted copy leaves it: it keeps share of its
// bytes, plus bytes (minus, where bytes is below 0).
struct Cut {
    std::string path;
    double share;
    long bytes;
};

// One way of breaking a copy of the shipped bundle, and the lines the editor must say of it. Paths are
// below the bundle; "img/*" stands for every image. In the lines, {L} is the library's path, {B} the
// bundle's, {ARCH} the folder below Contents that holds the library, {ALL} the number of the bundle's
// images, {FIRST} the first five of them by name and {REST} how many more there are.
struct Way {
    const char* what;
    bool asNobody;                    // where root, whom no mode stops, would hide it
    bool outside;                     // the library copied out of its bundle, given alone
    std::vector<std::string> removed; // below Contents/Resources
    std::vector<std::string> closed;  // made mode 0, below Contents/Resources
    std::vector<Cut> cut;
    std::vector<std::string> lines;
};

const Way kWays[] = {
    {"a whole bundle", false, false, {}, {}, {}, {}},
    {"the library copied out of its bundle",
     false,
     true,
     {},
     {},
     {},
     {"Ostrel: the plug-in library {L} is not inside a bundle (BUNDLE/Contents/{ARCH}/Ostrel.so, with the "
      "images in BUNDLE/Contents/Resources/img): the editor is drawn without its images"}},
    {"a bundle without Contents/Resources",
     false,
     false,
     {""},
     {},
     {},
     {"Ostrel: the plug-in bundle has no folder {B}/Contents/Resources: the editor is drawn without its "
      "images"}},
    {"Contents/Resources closed",
     true,
     false,
     {},
     {""},
     {},
     {"Ostrel: the plug-in bundle's folder {B}/Contents/Resources cannot be read: Permission denied: the "
      "editor is drawn without its images"}},
    {"the images' folder closed",
     true,
     false,
     {},
     {"img"},
     {},
     {"Ostrel: the plug-in bundle's folder {B}/Contents/Resources/img cannot be read: Permission denied: "
      "the editor is drawn without its images"}},
    {"the images' folder emptied",
     false,
     false,
     {"img/*"},
     {},
     {},
     {"Ostrel: {ALL} of the editor's {ALL} images are missing from {B}/Contents/Resources/img ({FIRST} and "
      "{REST} more): the editor is drawn without them"}},
    {"two images missing",
     false,
     false,
     {"img/knob_mini_black.png", "img/fader.png"},
     {},
     {},
     {"Ostrel: 2 of the editor's {ALL} images are missing from {B}/Contents/Resources/img (fader.png, "
      "knob_mini_black.png): the editor is drawn without them"}},
    {"an image closed and another missing",
     true,
     false,
     {"img/VUglass.png"},
     {"img/fader.png"},
     {},
     {"Ostrel: 1 of the editor's {ALL} images is missing from {B}/Contents/Resources/img (VUglass.png): the "
      "editor is drawn without it",
      "Ostrel: 1 of the editor's {ALL} images in {B}/Contents/Resources/img cannot be read (fader.png): "
      "Permission denied: the editor is drawn without it"}},
    {"an image cut to nothing",
     false,
     false,
     {},
     {},
     {{"img/lamp_vu.png", 0.0, 0}},
     {"Ostrel: 1 of the editor's {ALL} images in {B}/Contents/Resources/img is not a PNG image the editor "
      "can read (lamp_vu.png): the editor is drawn without it"}},
    // Their headers read, the background was left black and the faders out without a word. The
    // meter's image data is whole, and it is drawn: it is not named.
    {"images cut just after their header and in the middle of their data, and one without its end chunk",
     false,
     false,
     {},
     {},
     {{"img/BG_default.png", 0.0, kPngHeaderBytes},
      {"img/fader.png", 0.5, 0},
      {"img/VUbase.png", 1.0, -kPngEndBytes}},
     {"Ostrel: 2 of the editor's {ALL} images in {B}/Contents/Resources/img are not PNG images the editor "
      "can read (BG_default.png, fader.png): the editor is drawn without them"}},
};

// The text with every "{NAME}" of the table replaced by its value.
std::string Filled(std::string text, const std::vector<std::pair<std::string, std::string>>& values)
{
    for (const auto& [name, value] : values) {
        for (std::size_t at; (at = text.find(name)) != std::string::npos;) {
            text.replace(at, name.size(), value);
        }
    }
    return text;
}

// The lines of the output that the plug-in wrote, sorted.
std::vector<std::string> PluginLines(const std::string& out)
{
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Ostrel:", 0) == 0) {
            lines.push_back(line);
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Runs the program's command over the library; what differs from what was expected, or "".
std::string Differences(const std::string& program, const std::string& library,
                        const std::vector<std::string>& command, const std::vector<std::string>& expected)
{
    std::vector<std::string> words = {"timeout", "-k", "5", kTimeLimit, program, "--bundle", library};
    words.insert(words.end(), command.begin(), command.end());
    const ostrel::test::ProgramRun run = ostrel::test::RunProgram(words);
    if (run.exitCode == 0 && PluginLines(run.out) == expected) {
        return "";
    }
    std::string wanted;
    for (const std::string& line : expected) {
        wanted += line + "\n";
    }
    return command[0] + ": exit code " + std::to_string(run.exitCode) + "\n" + run.out +
           "where exit code 0 and these lines were expected:\n" + wanted;
}

// Makes a copy of the shipped bundle in dir broken the row's way; the library to run.
std::string BrokenCopy(const Way& way, const fs::path& dir)
{
    const fs::path shipped(OSTREL_REAL_BUNDLE);
    if (way.outside) {
        fs::create_directory(dir / "lib");
        fs::permissions(dir / "lib", fs::perms(0755));
        EXPECT_EQ(ostrel::test::CopyFiles(shipped, dir / "lib" / shipped.filename()), "");
        return (dir / "lib" / shipped.filename()).string();
    }
    const fs::path bundle = dir / "Ostrel.bundle";
    EXPECT_EQ(ostrel::test::CopyFiles(shipped.parent_path().parent_path().parent_path(), bundle), "");
    const fs::path resources = bundle / "Contents/Resources";
    for (const std::string& path : way.removed) {
        if (path == "img/*") {
            for (const std::string& name : ostrel::test::FolderEntries(resources / "img")) {
                fs::remove(resources / "img" / name);
            }
        } else {
            fs::remove_all(resources / path);
        }
    }
    for (const Cut& cut : way.cut) {
        const auto size = double(fs::file_size(resources / cut.path));
        fs::resize_file(resources / cut.path, std::uintmax_t(size * cut.share + double(cut.bytes)));
    }
    for (const std::string& path : way.closed) {
        EXPECT_EQ(chmod((resources / path).c_str(), 0), 0) << std::strerror(errno);
    }
    return (bundle / "Contents" / shipped.parent_path().filename() / shipped.filename()).string();
}

// Each way of an editor without its images, run from outside through ostrel-host's editor on a copy of
// the shipped bundle: exit code 0 and one line for each cause (never one per image), naming what is
// missing, where and why; nothing for a whole bundle. A render opens no editor and says nothing of it.
TEST(OstrelHostBundleResources, TheEditorSaysOnceWhatItLacksOfItsImagesWhereAndWhy)
{
    auto& server = ostrel::test::SharedXvfb();
    ASSERT_TRUE(server.Running()) << "Xvfb: " << server.Error();
    const ostrel::test::ScopedEnv display("DISPLAY", server.Display().c_str());
    const ostrel::test::TempDir top("bundle-images");
    const fs::path root = fs::canonical(top.Path());
    ASSERT_EQ(chmod(root.c_str(), 0755), 0);
    std::ofstream(root / "script.txt") << "ticks 2\n";
    ASSERT_TRUE(ostrel::test::LetUnprivilegedRead(root / "script.txt")) << std::strerror(errno);
    const std::vector<std::string> editor = {"editor", "--script", root / "script.txt"};
    // A few frames: the render opens no editor, whatever it renders.
    ostrel::test::WriteWav(root / "in.wav", 48000, 2, std::vector<float>(64, 0.25f));
    ASSERT_TRUE(ostrel::test::LetUnprivilegedRead(root / "in.wav")) << std::strerror(errno);
    const std::vector<std::string> images = ostrel::test::FolderEntries(OSTREL_BUNDLE_IMAGES);
    ASSERT_GT(images.size(), 5u);
    std::string first;
    for (std::size_t i = 0; i < 5; ++i) {
        first += (i ? ", " : "") + images[i];
    }
    // The rows run as nobody use the program where nobody reaches it: in the build, or in a copy; and
    // their bundles below the tests' temporary folder.
    std::string leftOut = ostrel::test::ProcessBuild(OSTREL_BINARY_DIR).Reach({OSTREL_HOST_PROGRAM});
    if (leftOut.empty()) {
        leftOut = ostrel::test::WhyUnprivilegedCannotWork();
    }
    int row = 0;
    for (const Way& way : kWays) {
        if (way.asNobody && !leftOut.empty()) {
            continue;
        }
        const fs::path dir = root / std::to_string(row++);
        fs::create_directory(dir);
        // Open to all: nobody writes the render and the plug-in's data there.
        fs::permissions(dir, fs::perms(0777));
        const ostrel::test::ScopedEnv data("XDG_DATA_HOME", dir.c_str());
        const std::string library = BrokenCopy(way, dir);
        const std::vector<std::pair<std::string, std::string>> values = {
            {"{L}", library},
            {"{B}", (dir / "Ostrel.bundle").string()},
            {"{ARCH}", fs::path(OSTREL_REAL_BUNDLE).parent_path().filename().string()},
            {"{ALL}", std::to_string(images.size())},
            {"{FIRST}", first},
            {"{REST}", std::to_string(images.size() - 5)}};
        std::vector<std::string> lines;
        for (const std::string& line : way.lines) {
            lines.push_back(Filled(line, values));
        }
        std::sort(lines.begin(), lines.end());
        const std::vector<std::string> render = {"render", root / "in.wav", dir / "out.wav"};
        const auto both = [&] {
            const std::string program = ostrel::test::ForUnprivileged(OSTREL_HOST_PROGRAM);
            return Differences(program, library, editor, lines) + Differences(program, library, render, {});
        };
        EXPECT_EQ(way.asNobody ? ostrel::test::RunUnprivileged(both) : both(), "") << way.what;
        for (const std::string& path : way.closed) {
            chmod((dir / "Ostrel.bundle/Contents/Resources" / path).c_str(), 0755);
        }
    }
    OSTREL_SKIP_WITHOUT_UNPRIVILEGED(
        leftOut.empty() ? "" : "the ways that need a user other than root were left out: " + leftOut);
}

} // namespace
