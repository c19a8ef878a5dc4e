// The command line of ostrel-host: a command, its files and options.
#pragma once

#include <string>
#include <utility>
#include <vector>

// The largest --block: every buffer of the render and of the plug-in grows with it (at 4x oversampling
// by some 300 bytes a frame, so that this one takes some 170 MB).
constexpr int kMaxBlock = 524288;

struct HostOptions {
    std::string command;            // info, controls, render, state
    std::string subcommand;         // state: save or load
    std::vector<std::string> files; // positional arguments after the command
    bool testSignal = false;        // render --test-signal: the built-in signal in place of IN
    bool json = false;
    std::string type;                                          // mono or stereo; empty: by the input
    std::vector<std::pair<std::string, std::string>> settings; // --set NAME=VALUE, in order
    std::string preset;                                        // --preset NAME
    std::string presetFile;                                    // --preset-file F
    std::string sideChain;
    int block = 512;
    int rate = 0; // 0: the input's, or 48000 for the built-in signal
    bool bypass = false;
    bool help = false;    // --help or -h: the usage, nothing else
    bool version = false; // --version: the version and the host protocol, nothing else
    std::string stateIn, stateOut, saveAgain;
    std::string bundle;
    // editor
    int scale = 0; // --scale PERCENT; 0: the plug-in's own
    bool ownWindow = false;
    std::string input, script, screenshot, dump;
    // The options on the line, in order, each with the word after it as its value ("" for a switch).
    std::vector<std::pair<std::string, std::string>> given;
    // The bundle's library that the run loads, and the word that named it (--bundle, OSTREL_BUNDLE or
    // "the bundle", the default); set once the command line is read.
    std::string library;
    const char* libraryWord = "the bundle";
    // The running program's own file, which every run reads; "" when it cannot be found.
    std::string program;
    // The dynamic loader the program was started through (ld.so PROGRAM), the file the kernel runs and
    // so one every run reads as well; "" for a program the kernel started itself.
    std::string loader;

    // Reads the words of argv: the command, its files, the switches, and each other option with the
    // word after it (given); false with a message for an unknown option (any word starting with "-"
    // that is not one), a missing value or no command. The values are read by ReadValues, once the
    // command is known to take every option given (UntakenOptionMessage), so that an option out of
    // place is refused as such whatever its value. A request for help or the version ends the reading
    // with success, whatever else the line holds.
    bool Parse(int argc, char** argv, std::string* error);
    // Reads the value of each option given, in order; false with a message naming the option for an
    // empty value, whatever the option, or a value its reader refuses (a bad number, a --type that is
    // neither); the values before the refused one are read.
    bool ReadValues(std::string* error);
};

// What a command does with a file named on its command line.
enum class FileUse { kRead, kWritten };

// One file a run names: the word that names it on the command line (its option, or IN, OUT or F as
// the usage calls a command's own files), its path, what the command does with it, and whether it
// holds a state.
struct RunFile {
    const char* word;
    const std::string* path;
    FileUse use;
    bool state;
};

// The files the run's command reads and writes, in the order of the one table of file words, the
// options not given left out (a command's own file is one even when it is ""). Render's IN and OUT are
// its two files (OUT alone with --test-signal), and the state command's F is the file it saves or
// loads: the caller has checked the count of files first. --script counts as a file the editor reads,
// and the bundle's library (library, under the word that named it), the program itself (program, as
// "ostrel-host itself") and the loader it was started through (loader) as files that every command
// reads.
std::vector<RunFile> FilesOfRun(const HostOptions& options);

// Why the run's command does not take an option it was given ("render does not take --scale; it goes
// with editor (see ostrel-host --help)"); "" when it takes every one, or when the command is none
// that ostrel-host has (refused as such).
std::string UntakenOptionMessage(const HostOptions& options);
// Why a single-valued option was given twice, naming it and both values ("--state-out is given twice
// ("a" and "b"): it takes one value"), for the first option given a second time; "" when none was.
// Only --set repeats; a switch given twice is on as once.
std::string RepeatedOptionMessage(const HostOptions& options);
// The refusal of "-" as the file of that word (IN, --state-out): ostrel-host reads and writes files,
// never standard input or output, and a file of that name is given as ./-.
std::string StandardStreamMessage(const std::string& word);
// Why the path given as the file of that word names none: "" (an unset variable in a script), "-"
// (StandardStreamMessage), or a name that begins with "-", which an option's value takes when the
// value itself was left out ("--state-out --bypass"): a file so named is given as ./-NAME. "" when the
// path may name a file.
std::string FileNameRefusal(const std::string& word, const std::string& path);
// The FileNameRefusal of the first option given whose value is a file and names none; "" when there
// is none.
std::string OptionFileRefusal(const HostOptions& options);

// A whole decimal number in the C locale's form, with at most one sign ("+1", "-1"; not "+-1");
// false for anything else (NaN included).
bool ParseNumber(const std::string& text, double* value);
// " (numbers take a decimal point, not a comma)" for a text that would be a number with a decimal
// point in place of its comma ("3,5"); "" for any other.
std::string DecimalCommaNote(const std::string& text);
// A number in the C locale's form with at most six decimals, without trailing zeros ("0", "-9.6").
std::string NumberText(double value);
