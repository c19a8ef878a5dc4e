// Every file ostrel-host and the plug-in write, from the command line, the editor and its menus:
// written new it gets 0666 under the file-creation mask; written over an existing file it keeps that
// file's permission bits, set-ID bits included, so that a private file stays private; a file the
// user may not write is refused by the command line's writers and left as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/FolderEntries.h"
#include "support/ReadWholeFile.h"
#include "support/ScopedEnv.h"
#include "support/ScopedUmask.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"
#include "support/UnprivilegedBuild.h"
#include "support/XvfbServer.h"
#include "tests/tools/HostRun.h"

namespace {

// One writer. In the texts, %D stands for the row's folder and %T for the written file.
struct FileWriter {
    const char* name;
    const char* bundle;
    const char* target;    // below the folder
    const char* arguments; // of ostrel-host after --bundle
    const char* script;    // the editor script, when there is one
    const char* ifExists;  // script lines that answer the question a save over an existing file asks
    bool fromCommandLine;  // a refusal ends the run with exit code 2 and a line on standard error
};

constexpr const char* kTestBundle = OSTREL_TEST_BUNDLE;
constexpr const char* kRealBundle = OSTREL_REAL_BUNDLE;
constexpr const char* kEditor = "editor --script %D/script.txt";

const FileWriter kWriters[] = {
    {"RenderOutput", kTestBundle, "out.wav", "render %D/in.wav %T", "", "", true},
    {"RenderStateOut", kTestBundle, "s.vstate", "render %D/in.wav %D/out.wav --state-out %T", "", "", true},
    {"StateSave", kTestBundle, "s.vstate", "state save %T --set Mode=c", "", "", true},
    {"StateLoadSave", kTestBundle, "s.vstate", "state load %D/source.vstate --save %T", "", "", true},
    {"EditorScreenshotOption", kTestBundle, "shot.png", "editor --script %D/script.txt --screenshot %T",
     "ticks 2\n", "", true},
    {"EditorDumpOption", kTestBundle, "controls.json", "editor --script %D/script.txt --dump %T", "ticks 2\n",
     "", true},
    {"ScriptScreenshot", kTestBundle, "shot.png", kEditor, "ticks 2\nscreenshot %T\n", "", true},
    {"ScriptDump", kTestBundle, "controls.json", kEditor, "ticks 2\ndump %T\n", "", true},
    // The real editor's preset menu; its file dialog asks before it replaces a file.
    {"SavePreset", kRealBundle, "mine.vlp", kEditor,
     "ticks 10\nclick 300 15\nmenu Save Preset...\nanswer-file %D/mine\n%Qticks 2\n", "answer-alert 1\n",
     false},
    {"SaveAsDefault", kRealBundle, "data/Ostrel/RTAS/default.vlp", kEditor,
     "ticks 10\nclick 300 15\nmenu Save as Default\nticks 2\n", "", false},
};

void PrintTo(const FileWriter& w, std::ostream* out)
{
    *out << w.name;
}

std::string Replace(std::string text, const std::string& key, const std::string& value)
{
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

class OstrelHostFileMode : public ::testing::TestWithParam<FileWriter> {
protected:
    void SetUp() override
    {
        auto& server = ostrel::test::SharedXvfb();
        ASSERT_TRUE(server.Running()) << "Xvfb: " << server.Error();
        display = std::make_unique<ostrel::test::ScopedEnv>("DISPLAY", server.Display().c_str());
        std::filesystem::create_directory(dir.File("data"));
        ostrel::test::WriteWav(dir.File("in.wav"), 48000, 2, std::vector<float>(2 * 4800, 0.25f));
        const std::string source = ostrel::test::ShellQuoted(dir.File("source.vstate"));
        ASSERT_EQ(ostrel::test::RunHost(kTestBundle, "state save " + source).exitCode, 0);
    }

    // Runs the row's writer; its exit code is 0 when the file was written.
    void Write(const FileWriter& w)
    {
        const bool exists = std::filesystem::exists(Target(w));
        std::ofstream(dir.File("script.txt")) << Replace(Fill(w.script), "%Q", exists ? w.ifExists : "");
        const auto run = ostrel::test::RunHost(w.bundle, FillWords(w.arguments), true, kTimeLimitSeconds);
        ASSERT_EQ(run.exitCode, 0) << w.name << (exists ? " over a file" : " new") << "\n" << run.out;
    }

    std::string Target(const FileWriter& w) const { return dir.File(w.target); }
    std::string Fill(const std::string& text) const
    {
        return Replace(Replace(text, "%D", dir.Path()), "%T", Target(GetParam()));
    }
    // The same for the words of a command line, each path one word.
    std::string FillWords(const std::string& text) const
    {
        using ostrel::test::ShellQuoted;
        return Replace(Replace(text, "%D", ShellQuoted(dir.Path())), "%T", ShellQuoted(Target(GetParam())));
    }
    static struct stat StatOf(const std::string& path)
    {
        struct stat st {};
        EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
        return st;
    }

    // The names in the row's folder.
    std::vector<std::string> Entries() const { return ostrel::test::FolderEntries(dir.Path()); }

    static constexpr int kTimeLimitSeconds = 60;
    ostrel::test::TempDir dir{"file-mode"};
    std::unique_ptr<ostrel::test::ScopedEnv> display;
    // The plug-in's data folder, where Save as Default writes, is a fresh one below the row's folder.
    ostrel::test::ScopedEnv dataHome{"XDG_DATA_HOME", dir.File("data").c_str()};
};

TEST_P(OstrelHostFileMode, ANewFileTakesTheMaskAndAReplacedOneKeepsItsMode)
{
    const FileWriter& w = GetParam();
    const std::string target = Target(w);
    // Inherited by the writer's process.
    const ostrel::test::ScopedUmask mask(027);
    ASSERT_NO_FATAL_FAILURE(Write(w));
    EXPECT_EQ(StatOf(target).st_mode & 07777, 0640u) << "a new file is 0666 under the mask";
    // One more private and one more open than the mask would make a new file, and one with both
    // set-ID bits, which the system takes from a file that any user but root writes.
    for (mode_t mode : {0600, 0664, 06750}) {
        ASSERT_EQ(chmod(target.c_str(), mode), 0);
        const ino_t old = StatOf(target).st_ino;
        ASSERT_NO_FATAL_FAILURE(Write(w));
        const struct stat st = StatOf(target);
        EXPECT_NE(st.st_ino, old) << std::oct << mode << ": the file was not replaced";
        EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
    }
}

// The command line's writers. The editor's own saves answer a refusal with an alert instead
// (OstrelHostSaveAsDefaultReadOnly).
std::vector<FileWriter> CommandLineWriters()
{
    std::vector<FileWriter> writers;
    for (const FileWriter& w : kWriters)
        if (w.fromCommandLine)
            writers.push_back(w);
    return writers;
}

class OstrelHostReadOnlyOutput : public OstrelHostFileMode {};

// A file made read-only (chmod 444) in a folder the user may write is refused as the shell's ">"
// refuses it: exit code 2, one line saying so, and the file as it was. Run as nobody where the test
// runs as root, since root may write any file whatever its mode.
TEST_P(OstrelHostReadOnlyOutput, IsRefusedAndLeftAsItWas)
{
    const FileWriter& w = GetParam();
    OSTREL_NEED_UNPRIVILEGED_BUILD(OSTREL_HOST_PROGRAM, w.bundle);
    const std::string target = Target(w);
    std::ofstream(target) << "protected";
    ASSERT_TRUE(ostrel::test::GiveToUnprivileged(target)) << std::strerror(errno);
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    for (const std::string& folder : {dir.Path(), dir.File("data")}) {
        ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    }
    std::ofstream(dir.File("script.txt")) << Fill(w.script);
    ASSERT_TRUE(ostrel::test::LetUnprivilegedRead(dir.File("script.txt"))) << std::strerror(errno);
    const auto entries = Entries();
    const std::string answer = ostrel::test::RunUnprivileged([&] {
        const auto run =
            ostrel::test::RunHostForUnprivileged(w.bundle, FillWords(w.arguments), true, kTimeLimitSeconds);
        return std::to_string(run.exitCode) + "\n" + run.out;
    });
    const std::string line = target + " is read-only; nothing was written\n";
    EXPECT_EQ(answer.substr(0, 2), "2\n") << answer;
    EXPECT_NE(answer.find(line), std::string::npos) << answer;
    EXPECT_EQ(ostrel::test::ReadWholeFile(target), "protected");
    EXPECT_EQ(StatOf(target).st_mode & 07777, 0444u);
    EXPECT_EQ(Entries(), entries) << "something was left beside it";
}

std::string WriterName(const ::testing::TestParamInfo<FileWriter>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, OstrelHostFileMode, ::testing::ValuesIn(kWriters), WriterName);
INSTANTIATE_TEST_SUITE_P(CommandLineWriters, OstrelHostReadOnlyOutput,
                         ::testing::ValuesIn(CommandLineWriters()), WriterName);

} // namespace
