// Command-line parsing, independent of the C locale.
#include "tools/host/HostOptions.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string_view>

#include "core/PrintableText.h"
#include "platform/rtas/LocaleFreeNumber.h"

bool ParseNumber(const std::string& text, double* value)
{
    // from_chars takes a '-' but not a '+': one '+' is passed over here, and a '-' after it is a second sign.
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && *begin == '-') {
            return false;
        }
    }
    auto [last, error] = std::from_chars(begin, end, *value);
    return error == std::errc() && last == end && std::isfinite(*value);
}

std::string DecimalCommaNote(const std::string& text)
{
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) {
        return {};
    }
    std::string pointed = text;
    pointed[comma] = '.';
    double number = 0;
    return ParseNumber(pointed, &number) ? " (numbers take a decimal point, not a comma)" : "";
}

std::string NumberText(double value)
{
    std::string text = LocaleFreeNumber(value, 6);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') {
            text.pop_back();
        }
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    return text == "-0" ? "0" : text;
}

namespace {
// The largest --scale or --rate read; far above any that is taken.
constexpr int kLargestNumber = 10000000;

bool ParseInt(const std::string& text, int minimum, int maximum, int* value)
{
    double number = 0;
    if (!ParseNumber(text, &number) || number != std::floor(number) || number < minimum || number > maximum) {
        return false;
    }
    *value = int(number);
    return true;
}

// The commands, as bits, for the options and file words each takes; named in the usage's order.
constexpr unsigned kInfo = 1, kControls = 2, kRender = 4, kEditor = 8, kStateSave = 16, kStateLoad = 32;
constexpr unsigned kEveryCommand = kInfo | kControls | kRender | kEditor | kStateSave | kStateLoad;
constexpr unsigned kSettingsCommands = kRender | kEditor | kStateSave;
constexpr const char* kCommandNames[] = {"info", "controls", "render", "editor", "state save", "state load"};

bool ReadScale(const std::string& text, HostOptions* options, std::string* error)
{
    // "150%" as the editor's menu writes it, or "150".
    const std::string percent = !text.empty() && text.back() == '%' ? text.substr(0, text.size() - 1) : text;
    if (!ParseInt(percent, 1, kLargestNumber, &options->scale)) {
        *error = "--scale needs a percentage, not " + PrintableText(text) + DecimalCommaNote(percent);
        return false;
    }
    return true;
}

bool ReadType(const std::string& text, HostOptions* options, std::string* error)
{
    if (text != "mono" && text != "stereo") {
        *error = "--type is mono or stereo, not " + PrintableText(text);
        return false;
    }
    options->type = text;
    return true;
}

bool ReadSetting(const std::string& text, HostOptions* options, std::string* error)
{
    const auto equals = text.find('=');
    if (equals == std::string::npos || equals == 0) {
        *error = "--set needs NAME=VALUE, not " + PrintableText(text);
        return false;
    }
    options->settings.emplace_back(text.substr(0, equals), text.substr(equals + 1));
    return true;
}

bool ReadBlock(const std::string& text, HostOptions* options, std::string* error)
{
    if (!ParseInt(text, 1, kMaxBlock, &options->block)) {
        *error = "--block needs a positive whole number up to " + std::to_string(kMaxBlock) +
                 " (the largest block), not " + PrintableText(text) + DecimalCommaNote(text);
        return false;
    }
    return true;
}

bool ReadRate(const std::string& text, HostOptions* options, std::string* error)
{
    if (!ParseInt(text, 1, kLargestNumber, &options->rate)) {
        *error = "--rate needs a positive whole number, not " + PrintableText(text) + DecimalCommaNote(text);
        return false;
    }
    return true;
}

// An option of the command line, the commands that take it, and where it goes: a switch sets a
// flag, a text is kept as written, any other value is read by its reader, which answers false with the
// message for a value the option does not take. A text that names a file (file) is one of the run's
// files (kFileWords). An option with a value holds one, and is refused when given twice, unless it
// repeats (each value is one more of a list).
struct OptionRow {
    const char* name;
    unsigned commands;
    bool HostOptions::*flag = nullptr;
    std::string HostOptions::*text = nullptr;
    bool file = false;
    bool (*read)(const std::string& value, HostOptions* options, std::string* error) = nullptr;
    bool repeats = false;
};
constexpr OptionRow kOptionRows[] = {
    {"--json", kControls, &HostOptions::json},
    {"--test-signal", kRender, &HostOptions::testSignal},
    {"--bypass", kRender, &HostOptions::bypass},
    {"--own-window", kEditor, &HostOptions::ownWindow},
    {"--bundle", kEveryCommand, nullptr, &HostOptions::bundle, true},
    {"--state-in", kSettingsCommands, nullptr, &HostOptions::stateIn, true},
    {"--preset", kSettingsCommands, nullptr, &HostOptions::preset},
    {"--preset-file", kSettingsCommands, nullptr, &HostOptions::presetFile, true},
    {"--set", kSettingsCommands, nullptr, nullptr, false, ReadSetting, true},
    {"--type", kRender, nullptr, nullptr, false, ReadType},
    {"--sidechain", kRender, nullptr, &HostOptions::sideChain, true},
    {"--block", kRender, nullptr, nullptr, false, ReadBlock},
    {"--rate", kRender, nullptr, nullptr, false, ReadRate},
    {"--state-out", kRender, nullptr, &HostOptions::stateOut, true},
    {"--save", kStateLoad, nullptr, &HostOptions::saveAgain, true},
    {"--scale", kEditor, nullptr, nullptr, false, ReadScale},
    {"--input", kEditor, nullptr, &HostOptions::input, true},
    {"--script", kEditor, nullptr, &HostOptions::script, true},
    {"--screenshot", kEditor, nullptr, &HostOptions::screenshot, true},
    {"--dump", kEditor, nullptr, &HostOptions::dump, true},
};

constexpr const OptionRow* FindOption(std::string_view name)
{
    for (const OptionRow& row : kOptionRows) {
        if (name == row.name) {
            return &row;
        }
    }
    return nullptr;
}

// The words for the running program's file, and for the loader it was started through, which every
// command reads.
constexpr const char kProgramWord[] = "ostrel-host itself";
constexpr const char kLoaderWord[] = "the loader that started ostrel-host";

// The files of the process itself, found as it starts rather than named on the command line.
struct OwnFile {
    const char* word;
    std::string HostOptions::*path;
};
constexpr OwnFile kOwnFiles[] = {
    {kProgramWord, &HostOptions::program},
    {kLoaderWord, &HostOptions::loader},
};

constexpr const OwnFile* FindOwnFile(std::string_view word)
{
    for (const OwnFile& own : kOwnFiles) {
        if (word == own.word) {
            return &own;
        }
    }
    return nullptr;
}

// A file word of the command line: what a command that takes it does with the file, and whether the
// file holds a state. The commands that take an option are those of its row; a command's own file
// names its commands here, and its place among the files.
struct FileWord {
    const char* word; // an option whose value is a file, a command's own file (IN, OUT or F), or the program
    FileUse use;
    bool state;
    unsigned commands = 0;   // a command's own file: the commands that take it
    std::size_t fromEnd = 0; // a command's own file: its place among the files, from the last
};
constexpr FileWord kFileWords[] = {
    {"IN", FileUse::kRead, false, kRender, 1},
    {"--sidechain", FileUse::kRead, false},
    {"--state-in", FileUse::kRead, true},
    {"--preset-file", FileUse::kRead, false},
    {"--input", FileUse::kRead, false},
    {"--script", FileUse::kRead, false},
    {"F", FileUse::kRead, true, kStateLoad},
    // The bundle's library, whether --bundle, OSTREL_BUNDLE or the default named it.
    {"--bundle", FileUse::kRead, false},
    // The process's own files: a run never writes over the program it is, nor the loader running it.
    {kProgramWord, FileUse::kRead, false},
    {kLoaderWord, FileUse::kRead, false},
    {"OUT", FileUse::kWritten, false, kRender},
    {"--state-out", FileUse::kWritten, true},
    {"--screenshot", FileUse::kWritten, false},
    {"--dump", FileUse::kWritten, false},
    {"F", FileUse::kWritten, true, kStateSave},
    {"--save", FileUse::kWritten, true},
};

// Each option whose value is a file has one file word, and each file word that is an option's name is
// one of those, with no commands of its own.
constexpr bool FileWordsFollowTheOptions()
{
    for (const OptionRow& option : kOptionRows) {
        int words = 0;
        for (const FileWord& row : kFileWords) {
            words += option.name == std::string_view(row.word) ? 1 : 0;
        }
        if (words != (option.file ? 1 : 0)) {
            return false;
        }
    }
    for (const FileWord& row : kFileWords) {
        const OptionRow* option = FindOption(row.word);
        if (row.word[0] == '-' && (!option || !option->file || row.commands != 0)) {
            return false;
        }
    }
    return true;
}
static_assert(FileWordsFollowTheOptions(), "the file words and the options whose values are files differ");

unsigned CommandBitOf(const HostOptions& options)
{
    const std::string name = options.command == "state" ? "state " + options.subcommand : options.command;
    for (std::size_t i = 0; i < std::size(kCommandNames); ++i) {
        if (name == kCommandNames[i]) {
            return 1u << i;
        }
    }
    return 0;
}

// "render", "render and editor", "render, editor and state save".
std::string CommandList(unsigned commands)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < std::size(kCommandNames); ++i) {
        if (commands & (1u << i)) {
            names.push_back(kCommandNames[i]);
        }
    }
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        list += (i == 0 ? "" : (i + 1 == names.size() ? " and " : ", ")) + names[i];
    }
    return list;
}
} // namespace

std::string UntakenOptionMessage(const HostOptions& options)
{
    const unsigned command = CommandBitOf(options);
    if (command == 0) {
        return {};
    }
    for (const auto& [name, value] : options.given) {
        const OptionRow* row = FindOption(name);
        if (row && !(row->commands & command)) {
            return std::string(kCommandNames[std::countr_zero(command)]) + " does not take " + name +
                   "; it goes with " + CommandList(row->commands) + " (see ostrel-host --help)";
        }
    }
    return {};
}

std::string RepeatedOptionMessage(const HostOptions& options)
{
    const auto& given = options.given;
    for (auto later = given.begin(); later != given.end(); ++later) {
        const OptionRow* row = FindOption(later->first);
        if (!row || row->flag || row->repeats) {
            continue;
        }
        const auto first =
            std::find_if(given.begin(), later, [&](const auto& g) { return g.first == later->first; });
        if (first != later) {
            return later->first + " is given twice (\"" + PrintableText(first->second) + "\" and \"" +
                   PrintableText(later->second) + "\"): it takes one value";
        }
    }
    return {};
}

std::string StandardStreamMessage(const std::string& word)
{
    return word +
           " is \"-\": ostrel-host reads and writes files, not standard input or output (a file named - "
           "is given as ./-)";
}

std::string FileNameRefusal(const std::string& word, const std::string& path)
{
    if (path.empty()) {
        return word + " is \"\", which names no file";
    }
    if (path == "-") {
        return StandardStreamMessage(word);
    }
    if (path[0] == '-') {
        const std::string shown = PrintableText(path);
        return word + " is \"" + shown +
               "\", which begins with \"-\" as an option does: a file so named is given as ./" + shown;
    }
    return {};
}

std::string OptionFileRefusal(const HostOptions& options)
{
    for (const auto& [name, value] : options.given) {
        const OptionRow* row = FindOption(name);
        if (row && row->file) {
            if (std::string refusal = FileNameRefusal(name, value); !refusal.empty()) {
                return refusal;
            }
        }
    }
    return {};
}

std::vector<RunFile> FilesOfRun(const HostOptions& options)
{
    const unsigned command = CommandBitOf(options);
    std::vector<RunFile> files;
    for (const FileWord& row : kFileWords) {
        const OptionRow* option = FindOption(row.word);
        if (const OwnFile* own = FindOwnFile(row.word)) {
            if (const std::string& path = options.*own->path; !path.empty()) {
                files.push_back({row.word, &path, row.use, row.state});
            }
        } else if (option) {
            // --bundle's file is the library the run loads, under the word that named it.
            const bool library = option->text == &HostOptions::bundle;
            const std::string& path = library ? options.library : options.*option->text;
            if ((option->commands & command) && !path.empty()) {
                files.push_back({library ? options.libraryWord : row.word, &path, row.use, row.state});
            }
        } else if ((row.commands & command) && row.fromEnd < options.files.size()) {
            files.push_back(
                {row.word, &options.files[options.files.size() - 1 - row.fromEnd], row.use, row.state});
        }
    }
    return files;
}

bool HostOptions::Parse(int argc, char** argv, std::string* error)
{
    // The words that are no option, in order: the command, state's own word, then the files. Counted
    // rather than told by being empty, so that an empty word ("$CMD" unset) takes its place and is
    // refused there, never passed over.
    std::size_t words = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            help = true;
            return true;
        }
        if (arg == "--version") {
            version = true;
            return true;
        }
        const OptionRow* row = FindOption(arg);
        if (!row && arg.size() > 1 && arg[0] == '-') {
            // A file name that starts with a dash is given as ./-NAME.
            *error = "unknown option " + PrintableText(arg);
            return false;
        }
        if (!row) {
            if (words == 0) {
                command = arg;
            } else if (words == 1 && command == "state") {
                subcommand = arg;
            } else {
                files.push_back(arg);
            }
            ++words;
            continue;
        }
        if (row->flag) {
            this->*row->flag = true;
            given.emplace_back(arg, std::string());
            continue;
        }
        if (i + 1 >= argc) {
            *error = "option " + arg + " needs a value";
            return false;
        }
        given.emplace_back(arg, argv[++i]);
    }
    if (words == 0) {
        *error = "no command";
        return false;
    }
    return true;
}

bool HostOptions::ReadValues(std::string* error)
{
    for (const auto& [name, value] : given) {
        const OptionRow* row = FindOption(name);
        if (row->flag) {
            continue;
        }
        // An unset variable in a script ("--state-out $STATE") gives one: never the option not given.
        if (value.empty()) {
            *error = "option " + name + " needs a value, not an empty one";
            return false;
        }
        if (row->text) {
            this->*row->text = value;
        } else if (!row->read(value, this, error)) {
            return false;
        }
    }
    return true;
}
