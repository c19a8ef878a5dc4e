// ostrel-host's command line read in this process: the number every option and --set value is read
// with, and the files each command names by its options and its own words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/host/HostOptions.h"

// One sign at the most: a second is a slip ("+-1" for -1 or +1), never taken as either.
TEST(HostOptions, ANumberTakesAtMostOneSign)
{
    const struct {
        const char* text;
        bool read;
        double value;
    } cases[] = {
        {"+1", true, 1},   {"-1", true, -1},  {"+-1", false, 0}, {"-+1", false, 0},
        {"--1", false, 0}, {"++1", false, 0}, {"+", false, 0},
    };
    for (const auto& c : cases) {
        double value = 0;
        EXPECT_EQ(ParseNumber(c.text, &value), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

namespace {
// "WORD=PATH read|written[ state]" for each file, one a line.
std::string FileList(const std::vector<RunFile>& files)
{
    std::string list;
    for (const RunFile& file : files) {
        list += std::string(file.word) + "=" + *file.path +
                (file.use == FileUse::kRead ? " read" : " written") + (file.state ? " state" : "") + "\n";
    }
    return list;
}
} // namespace

// Each file word, shown by what every command that takes it does with it: with every option that names
// a file given, each command names those it takes and its own words, in the table's order (the files
// read, then those written). An option not given is no file; a command's own word is one even when it
// is "", for the check of the run's files to refuse.
TEST(HostOptions, EachCommandNamesTheFilesOfItsOptionsAndItsOwnWords)
{
    HostOptions every;
    every.sideChain = "sc";
    every.stateIn = "si";
    every.presetFile = "pf";
    every.input = "in";
    every.script = "sp";
    every.stateOut = "so";
    every.screenshot = "ss";
    every.dump = "du";
    every.saveAgain = "sa";
    every.library = "lib";
    every.libraryWord = "OSTREL_BUNDLE";
    every.program = "prog";
    every.loader = "ld";
    // What every command reads: the bundle's library, the program itself and the loader it was
    // started through.
    const char* const library =
        "OSTREL_BUNDLE=lib read\nostrel-host itself=prog read\nthe loader that started ostrel-host=ld read\n";
    const struct {
        const char* command;
        const char* subcommand;
        std::vector<std::string> files;
        bool options; // every file option given
        std::string named;
    } cases[] = {
        {"render",
         "",
         {"i", "o"},
         true,
         std::string("IN=i read\n--sidechain=sc read\n--state-in=si read state\n--preset-file=pf read\n") +
             library + "OUT=o written\n--state-out=so written state\n"},
        {"render",
         "",
         {"o"},
         true,
         std::string("--sidechain=sc read\n--state-in=si read state\n--preset-file=pf read\n") + library +
             "OUT=o written\n--state-out=so written state\n"},
        {"render", "", {"", ""}, false, std::string("IN= read\n") + library + "OUT= written\n"},
        {"editor",
         "",
         {},
         true,
         std::string("--state-in=si read state\n--preset-file=pf read\n--input=in read\n--script=sp read\n") +
             library + "--screenshot=ss written\n--dump=du written\n"},
        {"state",
         "save",
         {"f"},
         true,
         std::string("--state-in=si read state\n--preset-file=pf read\n") + library + "F=f written state\n"},
        {"state",
         "load",
         {"f"},
         true,
         std::string("F=f read state\n") + library + "--save=sa written state\n"},
        {"info", "", {}, true, library},
        {"controls", "", {}, true, library},
    };
    for (const auto& c : cases) {
        HostOptions options = c.options ? every : HostOptions();
        options.library = every.library;
        options.libraryWord = every.libraryWord;
        options.program = every.program;
        options.loader = every.loader;
        options.command = c.command;
        options.subcommand = c.subcommand;
        options.files = c.files;
        EXPECT_EQ(FileList(FilesOfRun(options)), c.named) << c.command << " " << c.subcommand;
    }
}
