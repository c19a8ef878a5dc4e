// "Save as Default" in the shipped plug-in's editor, run by ostrel-host under a private Xvfb with an
// environment of the test's making: a new account's data folder is made and the next instance starts
// from the saved values, but never a missing home; a save that cannot be written (Save Preset... too,
// onto a file the user made read-only, another user's file, a link another user planted) is named in
// an alert and writes nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/CopyFiles.h"
#include "support/ReadWholeFile.h"
#include "support/RootOnly.h"
#include "support/ScopedUmask.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"
#include "support/UnprivilegedBuild.h"
#include "support/XvfbServer.h"
#include "tests/tools/HostRun.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kTimeLimit = "60";
constexpr const char* kUnset = nullptr;

// The script of a first run: a few settings that a new instance would not have, then the save.
constexpr const char* kSetAndSave = "ticks 10\n"
                                    // The theme chooser.
                                    "click 186 15\n"
                                    "menu Red\n"
                                    "ticks 2\n"
                                    // The first compressor's routing switch.
                                    "click 800 503\n"
                                    "ticks 2\n"
                                    "click 300 15\n"
                                    "menu Save as Default\n"
                                    "ticks 2\n";
// A second run's check that it started from what was saved.
constexpr const char* kStartsFromTheSave = "ticks 2\n"
                                           "expect \"Theme\" \"Red\"\n"
                                           "expect \"Comp0 Off/On\" 1\n";
// A save that fails: the line after the menu's choice succeeds only when an alert opens.
constexpr const char* kSaveAndAnswerTheAlert = "ticks 10\n"
                                               "click 300 15\n"
                                               "menu Save as Default\n"
                                               "answer-alert 1\n"
                                               "ticks 2\n";

class OstrelHostSaveAsDefault : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& server = ostrel::test::SharedXvfb();
        ASSERT_TRUE(server.Running()) << "Xvfb: " << server.Error();
        displayName = server.Display();
        ASSERT_TRUE(fs::create_directories(World("home")));
        home = World("home");
    }

    // A path below the folder the plug-in may see and write in; the scripts and logs lie beside it.
    std::string World(const std::string& name = "") const
    {
        return dir.File("world") + (name.empty() ? "" : "/" + name);
    }

    // Runs the script in ostrel-host's editor as Run does.
    int RunEditor(const std::string& script, const char* dataHome, std::string* errors)
    {
        std::ofstream(dir.File("script.txt")) << script;
        std::string output;
        return Run({"editor", "--script", dir.File("script.txt")}, dataHome, &output, errors);
    }

    // Runs ostrel-host with the words with HOME at home (the world's empty home unless a test
    // changed it), XDG_DATA_HOME at dataHome (kUnset: unset) and the rest of the environment as the
    // test's; answers the exit code (-1 when it did not end by itself), its standard output in
    // *output and its standard error in *errors.
    int Run(const std::vector<std::string>& words, const char* dataHome, std::string* output,
            std::string* errors)
    {
        std::vector<std::string> args = {"timeout", "-k", "5", kTimeLimit, program, "--bundle", bundle};
        args.insert(args.end(), words.begin(), words.end());
        std::vector<std::string> env = {"HOME=" + home, "DISPLAY=" + displayName};
        if (dataHome)
            env.push_back(std::string("XDG_DATA_HOME=") + dataHome);
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            const std::string name = entry.substr(0, entry.find('='));
            if (name != "HOME" && name != "DISPLAY" && name != "XDG_DATA_HOME")
                env.push_back(entry);
        }
        const int code = Spawn(args, env, dir.File("output.txt"), dir.File("errors.txt"));
        *output = ostrel::test::ReadWholeFile(dir.File("output.txt"));
        *errors = ostrel::test::ReadWholeFile(dir.File("errors.txt"));
        return code;
    }

    // What the world holds: every entry's type, mode, owner and, for files, content, by its path.
    std::map<std::string, std::string> Snapshot() const
    {
        std::map<std::string, std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(World())) {
            struct stat st {};
            lstat(entry.path().c_str(), &st);
            std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid);
            if (S_ISREG(st.st_mode))
                what.append(" ").append(ostrel::test::ReadWholeFile(entry.path()));
            entries[fs::relative(entry.path(), World())] = what;
        }
        return entries;
    }

    static mode_t ModeOf(const std::string& path)
    {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }

    ostrel::test::TempDir dir{"save-default"};
    std::string displayName;
    std::string home;
    // What Run runs: the build's program and bundle, or copies nobody reaches (ForUnprivileged).
    std::string program = OSTREL_HOST_PROGRAM, bundle = OSTREL_REAL_BUNDLE;

private:
    // Runs the program of args with exactly the environment env, its input from nothing, its standard
    // output into the file outputPath and its standard error into errorsPath; its exit code, -1 for a
    // signal.
    static int Spawn(std::vector<std::string>& args, std::vector<std::string>& env,
                     const std::string& outputPath, const std::string& errorsPath)
    {
        std::vector<char*> argv = ostrel::test::ArgumentVector(args),
                           envp = ostrel::test::ArgumentVector(env);
        const pid_t child = fork();
        if (child == 0) {
            const int null = open("/dev/null", O_RDONLY);
            const int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int errors = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (null < 0 || output < 0 || errors < 0 || dup2(null, 0) < 0 || dup2(output, 1) < 0 ||
                dup2(errors, 2) < 0)
                _exit(127);
            execvpe(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }
};

// A new account's data folder, missing as a whole or in part.
struct NewAccount {
    const char* name;
    const char* dataHome;          // below the world; kUnset: XDG_DATA_HOME unset
    const char* base;              // the data folder the plug-in should make, below the world
    std::vector<const char*> made; // the levels made with it, the base among them, below the world
};

const NewAccount kNewAccounts[] = {
    {"EmptyHome", kUnset, "home/.local/share", {"home/.local", "home/.local/share"}},
    {"MissingDataHome", "data", "data", {"data"}},
};

void PrintTo(const NewAccount& a, std::ostream* out)
{
    *out << a.name;
}

class OstrelHostSaveAsDefaultNewAccount : public OstrelHostSaveAsDefault,
                                          public ::testing::WithParamInterface<NewAccount> {};

TEST_P(OstrelHostSaveAsDefaultNewAccount, TheDefaultIsWrittenAndTheNextInstanceStartsFromIt)
{
    const NewAccount& a = GetParam();
    const std::string dataHome = a.dataHome ? World(a.dataHome) : std::string();
    const char* dataHomeSetting = a.dataHome ? dataHome.c_str() : kUnset;
    const ostrel::test::ScopedUmask mask(022); // inherited by ostrel-host
    std::string errors;
    ASSERT_EQ(RunEditor(kSetAndSave, dataHomeSetting, &errors), 0) << errors;

    const std::string user = World(a.base) + "/Ostrel";
    EXPECT_TRUE(fs::is_regular_file(user + "/RTAS/default.vlp"));
    for (const char* level : a.made)
        EXPECT_EQ(ModeOf(World(level)), 0700u) << level << ": a base folder is private";
    EXPECT_EQ(ModeOf(user), 0755u);
    EXPECT_EQ(ModeOf(user + "/RTAS"), 0755u);

    EXPECT_EQ(RunEditor(kStartsFromTheSave, dataHomeSetting, &errors), 0) << errors;
    std::string output;
    ASSERT_EQ(Run({"render", "--test-signal", dir.File("out.wav"), "--rate", "8000"}, dataHomeSetting,
                  &output, &errors),
              0)
        << errors;
    EXPECT_NE(output.find("\nstarts from: the saved default " + user + "/RTAS/default.vlp\n"),
              std::string::npos)
        << output;
}

INSTANTIATE_TEST_SUITE_P(Accounts, OstrelHostSaveAsDefaultNewAccount, ::testing::ValuesIn(kNewAccounts),
                         [](const ::testing::TestParamInfo<NewAccount>& info) {
                             return std::string(info.param.name);
                         });

// Every command whose outcome depends on the values it starts from names the saved default whenever
// one is in effect: a render, a state save and the editor. A factory preset and a preset file leave the
// parameters they do not name as the saved default set them. A state sets every parameter, so a render
// from one is the same as on an account without a saved default, and neither names one; a state loaded
// does the same. Info does not depend on the values.
TEST_F(OstrelHostSaveAsDefault, EveryCommandNamesTheSavedDefaultWheneverOneIsInEffect)
{
    const std::string data = World("data"), fresh = World("fresh");
    const std::string saved = data + "/Ostrel/RTAS/default.vlp";
    std::string output, errors;
    ASSERT_EQ(RunEditor(kSetAndSave, data.c_str(), &errors), 0) << errors;
    ASSERT_EQ(ostrel::test::CopyFiles(saved, dir.File("mine.vlp")), "");
    ASSERT_EQ(Run({"state", "save", dir.File("plain.chunk")}, fresh.c_str(), &output, &errors), 0) << errors;
    std::ofstream(dir.File("ticks.txt")) << "ticks 2\n";
    const std::vector<std::string> render = {"render", "--test-signal", "--rate", "8000"};
    auto with = [](std::vector<std::string> words, const std::vector<std::string>& more) {
        words.insert(words.end(), more.begin(), more.end());
        return words;
    };
    const struct {
        const char* name;
        std::vector<std::string> words;
        const std::string& dataHome;
        bool named;
    } rows[] = {
        {"plain", with(render, {dir.File("plain.wav")}), data, true},
        {"preset", with(render, {dir.File("preset.wav"), "--preset", "Snare Drum"}), data, true},
        {"preset file", with(render, {dir.File("preset file.wav"), "--preset-file", dir.File("mine.vlp")}),
         data, true},
        {"state", with(render, {dir.File("state.wav"), "--state-in", dir.File("plain.chunk")}), data, false},
        {"fresh account", with(render, {dir.File("fresh account.wav")}), fresh, false},
        {"state save", {"state", "save", dir.File("saved.chunk")}, data, true},
        {"state save from a state",
         {"state", "save", dir.File("again.chunk"), "--state-in", dir.File("plain.chunk")},
         data,
         false},
        {"state load", {"state", "load", dir.File("plain.chunk")}, data, false},
        {"editor", {"editor", "--script", dir.File("ticks.txt")}, data, true},
        {"info", {"info"}, data, false},
    };
    const std::string line = "\nstarts from: the saved default " + saved + "\n";
    for (const auto& row : rows) {
        ASSERT_EQ(Run(row.words, row.dataHome.c_str(), &output, &errors), 0) << row.name << "\n" << errors;
        // A line of its own, the first one too.
        const std::string lines = "\n" + output;
        EXPECT_EQ(lines.find(line) != std::string::npos, row.named) << row.name << "\n" << output;
        EXPECT_EQ(output.find("starts from:") != std::string::npos, row.named) << row.name << "\n" << output;
    }
    EXPECT_TRUE(ostrel::test::ReadWholeFile(dir.File("state.wav")) ==
                ostrel::test::ReadWholeFile(dir.File("fresh account.wav")));
}

TEST_F(OstrelHostSaveAsDefault, AFileAsTheDataFolderGivesAnAlertAndWritesNothing)
{
    std::ofstream(World("data")) << "a file, not a folder";
    const auto before = Snapshot();
    std::string errors;
    EXPECT_EQ(RunEditor(kSaveAndAnswerTheAlert, World("data").c_str(), &errors), 0) << errors;
    EXPECT_EQ(Snapshot(), before);
}

// A home that is missing (most likely a network home not mounted yet), or a missing folder above
// $XDG_DATA_HOME, is never made: Save as Default shows its alert and nothing is made anywhere.
TEST_F(OstrelHostSaveAsDefault, AMissingHomeIsNeverMadeAndTheSaveGivesAnAlert)
{
    const struct {
        const char* home;     // below the world
        const char* dataHome; // below the world; kUnset: XDG_DATA_HOME unset
    } cases[] = {
        {"gone", kUnset},
        {"home", "missing/data"},
    };
    for (const auto& c : cases) {
        home = World(c.home);
        const std::string dataHome = c.dataHome ? World(c.dataHome) : std::string();
        const auto before = Snapshot();
        std::string errors;
        EXPECT_EQ(RunEditor(kSaveAndAnswerTheAlert, c.dataHome ? dataHome.c_str() : kUnset, &errors), 0)
            << c.home << "\n"
            << errors;
        EXPECT_EQ(Snapshot(), before) << c.home;
    }
}

// One of the preset strip's saves onto a file it may not replace shows an alert, and the file, the
// file a link leads to and everything beside them stay as they were: a file the user made read-only,
// another user's group-writable file in a setgid folder (which a replacement would take from them),
// a link another user planted in a shared sticky folder. Run as nobody where root's rights would hide
// the refusal; the planted link is refused to root as well.
enum class Refused { kReadOnly, kAnotherUsers, kPlantedLink };

struct RefusedSave {
    const char* name;
    const char* target; // below the world
    const char* script; // %W stands for the world
    Refused why;
};

// The file dialog asks before it replaces a file, then the save fails.
constexpr const char* kSavePresetOverAFile =
    "ticks 10\nclick 300 15\nmenu Save Preset...\nanswer-file %W/mine\nanswer-alert 1\nanswer-alert 1\n"
    "ticks 2\n";
constexpr const char* kDefaultFile = "data/Ostrel/RTAS/default.vlp";

const RefusedSave kRefusedSaves[] = {
    {"SaveAsDefaultOverAReadOnlyFile", kDefaultFile, kSaveAndAnswerTheAlert, Refused::kReadOnly},
    {"SavePresetOverAReadOnlyFile", "mine.vlp", kSavePresetOverAFile, Refused::kReadOnly},
    {"SaveAsDefaultOverAnotherUsersFile", kDefaultFile, kSaveAndAnswerTheAlert, Refused::kAnotherUsers},
    {"SavePresetOverAnotherUsersFile", "mine.vlp", kSavePresetOverAFile, Refused::kAnotherUsers},
    {"SavePresetOverAPlantedLink", "mine.vlp", kSavePresetOverAFile, Refused::kPlantedLink},
};

void PrintTo(const RefusedSave& r, std::ostream* out)
{
    *out << r.name;
}

class OstrelHostSaveAsDefaultRefused : public OstrelHostSaveAsDefault,
                                       public ::testing::WithParamInterface<RefusedSave> {};

TEST_P(OstrelHostSaveAsDefaultRefused, TheSaveGivesAnAlertAndTheFileStaysAsItWas)
{
    OSTREL_NEED_UNPRIVILEGED_BUILD(OSTREL_HOST_PROGRAM, OSTREL_REAL_BUNDLE);
    program = ostrel::test::ForUnprivileged(OSTREL_HOST_PROGRAM);
    bundle = ostrel::test::ForUnprivileged(OSTREL_REAL_BUNDLE);
    const RefusedSave& r = GetParam();
    if (r.why != Refused::kReadOnly)
        OSTREL_NEED_ROOT();
    const std::string data = World("data");
    ASSERT_TRUE(fs::create_directories(data + "/Ostrel/RTAS"));
    for (const std::string& folder :
         {dir.Path(), World(), World("home"), data, data + "/Ostrel", data + "/Ostrel/RTAS"})
        ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    const std::string target = World(r.target);
    const std::string folder = fs::path(target).parent_path();
    // Outside the world: where a planted link leads.
    const std::string elsewhere = dir.File("elsewhere.vlp");
    std::ofstream(elsewhere) << "protected";
    if (r.why == Refused::kPlantedLink) {
        ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
        ASSERT_EQ(symlink(elsewhere.c_str(), target.c_str()), 0);
        ASSERT_EQ(lchown(target.c_str(), 4242, 4242), 0);
    } else {
        std::ofstream(target) << "protected";
        const bool readOnly = r.why == Refused::kReadOnly;
        if (readOnly) {
            ASSERT_TRUE(ostrel::test::GiveToUnprivileged(target)) << std::strerror(errno);
        } else {
            ASSERT_EQ(chown(target.c_str(), 0, ostrel::test::kNoGroup), 0);
        }
        ASSERT_EQ(chmod(target.c_str(), readOnly ? 0444 : 0664), 0);
        if (!readOnly) {
            ASSERT_EQ(chown(folder.c_str(), 0, ostrel::test::kNoGroup), 0);
            ASSERT_EQ(chmod(folder.c_str(), 02775), 0);
        }
    }
    std::string script = r.script;
    for (std::size_t at = script.find("%W"); at != std::string::npos; at = script.find("%W"))
        script.replace(at, 2, World());
    const auto before = Snapshot();
    const auto run = [&] {
        std::string errors;
        const int code = RunEditor(script, data.c_str(), &errors);
        return code == 0 ? std::string() : "exit code " + std::to_string(code) + "\n" + errors;
    };
    const std::string answer = r.why == Refused::kPlantedLink ? run() : ostrel::test::RunUnprivileged(run);
    EXPECT_EQ(answer, "");
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(ostrel::test::ReadWholeFile(elsewhere), "protected");
}

INSTANTIATE_TEST_SUITE_P(PresetStripSaves, OstrelHostSaveAsDefaultRefused, ::testing::ValuesIn(kRefusedSaves),
                         [](const ::testing::TestParamInfo<RefusedSave>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
