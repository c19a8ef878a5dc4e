// Command-line parsing, independent of the C locale.
#include "tools/host/HostOptions.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <iterator>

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
// flag, a text is kept as written (a later one wins), any other value is read by its reader, which
// answers false with the message for a value the option does not take.
struct OptionRow {
    const char* name;
    unsigned commands;
    bool HostOptions::*flag = nullptr;
    std::string HostOptions::*text = nullptr;
    bool (*read)(const std::string& value, HostOptions* options, std::string* error) = nullptr;
};
constexpr OptionRow kOptionRows[] = {
    {"--json", kControls, &HostOptions::json},
    {"--test-signal", kRender, &HostOptions::testSignal},
    {"--bypass", kRender, &HostOptions::bypass},
    {"--own-window", kEditor, &HostOptions::ownWindow},
    {"--bundle", kEveryCommand, nullptr, &HostOptions::bundle},
    {"--state-in", kSettingsCommands, nullptr, &HostOptions::stateIn},
    {"--preset", kSettingsCommands, nullptr, &HostOptions::preset},
    {"--preset-file", kSettingsCommands, nullptr, &HostOptions::presetFile},
    {"--set", kSettingsCommands, nullptr, nullptr, ReadSetting},
    {"--type", kRender, nullptr, nullptr, ReadType},
    {"--sidechain", kRender, nullptr, &HostOptions::sideChain},
    {"--block", kRender, nullptr, nullptr, ReadBlock},
    {"--rate", kRender, nullptr, nullptr, ReadRate},
    {"--state-out", kRender, nullptr, &HostOptions::stateOut},
    {"--save", kStateLoad, nullptr, &HostOptions::saveAgain},
    {"--scale", kEditor, nullptr, nullptr, ReadScale},
    {"--input", kEditor, nullptr, &HostOptions::input},
    {"--script", kEditor, nullptr, &HostOptions::script},
    {"--screenshot", kEditor, nullptr, &HostOptions::screenshot},
    {"--dump", kEditor, nullptr, &HostOptions::dump},
};

const OptionRow* FindOption(const std::string& name)
{
    for (const OptionRow& row : kOptionRows) {
        if (name == row.name) {
            return &row;
        }
    }
    return nullptr;
}

// A file word of the command line and what the commands that take it do with it.
struct FileWord {
    const char* word;                 // nullptr: the bundle's library, named as the run names it
    std::string HostOptions::*option; // nullptr for a command's own file
    std::size_t fromEnd;              // a command's own file: its place among the files, from the last
    unsigned commands;
    FileUse use;
    bool state;
};
constexpr FileWord kFileWords[] = {
    {"IN", nullptr, 1, kRender, FileUse::kRead, false},
    {"--sidechain", &HostOptions::sideChain, 0, kRender, FileUse::kRead, false},
    {"--state-in", &HostOptions::stateIn, 0, kSettingsCommands, FileUse::kRead, true},
    {"--preset-file", &HostOptions::presetFile, 0, kSettingsCommands, FileUse::kRead, false},
    {"--input", &HostOptions::input, 0, kEditor, FileUse::kRead, false},
    {"--script", &HostOptions::script, 0, kEditor, FileUse::kRead, false},
    {"F", nullptr, 0, kStateLoad, FileUse::kRead, true},
    {nullptr, &HostOptions::library, 0, kEveryCommand, FileUse::kRead, false},
    {"OUT", nullptr, 0, kRender, FileUse::kWritten, false},
    {"--state-out", &HostOptions::stateOut, 0, kRender, FileUse::kWritten, true},
    {"--screenshot", &HostOptions::screenshot, 0, kEditor, FileUse::kWritten, false},
    {"--dump", &HostOptions::dump, 0, kEditor, FileUse::kWritten, false},
    {"F", nullptr, 0, kStateSave, FileUse::kWritten, true},
    {"--save", &HostOptions::saveAgain, 0, kStateLoad, FileUse::kWritten, true},
};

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
    for (const std::string& name : options.given) {
        const OptionRow* row = FindOption(name);
        if (row && !(row->commands & command)) {
            return std::string(kCommandNames[std::countr_zero(command)]) + " does not take " + name +
                   "; it goes with " + CommandList(row->commands) + " (see ostrel-host --help)";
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

std::vector<RunFile> FilesOfRun(const HostOptions& options)
{
    const unsigned command = CommandBitOf(options);
    std::vector<RunFile> files;
    for (const FileWord& row : kFileWords) {
        if (!(row.commands & command)) {
            continue;
        }
        const std::string* path = nullptr;
        if (row.option) {
            path = &(options.*row.option);
        } else if (row.fromEnd < options.files.size()) {
            path = &options.files[options.files.size() - 1 - row.fromEnd];
        }
        if (path && !path->empty()) {
            files.push_back({row.word ? row.word : options.libraryWord, path, row.use, row.state});
        }
    }
    return files;
}

bool HostOptions::Parse(int argc, char** argv, std::string* error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            help = true;
            return true;
        }
        const OptionRow* row = FindOption(arg);
        if (!row && arg.size() > 1 && arg[0] == '-') {
            // A file name that starts with a dash is given as ./-NAME.
            *error = "unknown option " + PrintableText(arg);
            return false;
        }
        if (!row) {
            if (command.empty()) {
                command = arg;
            } else if (command == "state" && subcommand.empty()) {
                subcommand = arg;
            } else {
                files.push_back(arg);
            }
            continue;
        }
        given.push_back(arg);
        if (row->flag) {
            this->*row->flag = true;
            continue;
        }
        if (i + 1 >= argc) {
            *error = "option " + arg + " needs a value";
            return false;
        }
        const std::string value = argv[++i];
        if (row->text) {
            this->*row->text = value;
        } else if (!row->read(value, this, error)) {
            return false;
        }
    }
    if (command.empty()) {
        *error = "no command";
        return false;
    }
    return true;
}
