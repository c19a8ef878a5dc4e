// Command-line parsing, independent of the C locale.
#include "tools/host/HostOptions.h"

#include <charconv>
#include <cmath>

#include "core/PrintableText.h"
#include "platform/rtas/LocaleFreeNumber.h"

bool ParseNumber(const std::string& text, double* value)
{
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+') {
        ++begin;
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

// Options whose one value is kept as it is written; a later one wins.
struct TextOption {
    const char* name;
    std::string HostOptions::*target;
};
constexpr TextOption kTextOptions[] = {
    {"--preset", &HostOptions::preset},       {"--preset-file", &HostOptions::presetFile},
    {"--sidechain", &HostOptions::sideChain}, {"--state-in", &HostOptions::stateIn},
    {"--state-out", &HostOptions::stateOut},  {"--save", &HostOptions::saveAgain},
    {"--bundle", &HostOptions::bundle},       {"--input", &HostOptions::input},
    {"--script", &HostOptions::script},       {"--screenshot", &HostOptions::screenshot},
    {"--dump", &HostOptions::dump},
};

// The commands that read or write a file word, as bits.
constexpr unsigned kRender = 1, kEditor = 2, kStateSave = 4, kStateLoad = 8;
constexpr unsigned kSettingsCommands = kRender | kEditor | kStateSave;

// A file word of the command line and what the commands that take it do with it.
struct FileWord {
    const char* word;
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
    {"OUT", nullptr, 0, kRender, FileUse::kWritten, false},
    {"--state-out", &HostOptions::stateOut, 0, kRender, FileUse::kWritten, true},
    {"--screenshot", &HostOptions::screenshot, 0, kEditor, FileUse::kWritten, false},
    {"--dump", &HostOptions::dump, 0, kEditor, FileUse::kWritten, false},
    {"F", nullptr, 0, kStateSave, FileUse::kWritten, true},
    {"--save", &HostOptions::saveAgain, 0, kStateLoad, FileUse::kWritten, true},
};

unsigned CommandBitOf(const HostOptions& options)
{
    if (options.command == "render") {
        return kRender;
    }
    if (options.command == "editor") {
        return kEditor;
    }
    if (options.command != "state") {
        return 0;
    }
    return options.subcommand == "save" ? kStateSave : (options.subcommand == "load" ? kStateLoad : 0);
}

const TextOption* FindTextOption(const std::string& arg)
{
    for (const TextOption& option : kTextOptions) {
        if (arg == option.name) {
            return &option;
        }
    }
    return nullptr;
}
} // namespace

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
            files.push_back({row.word, path, row.use, row.state});
        }
    }
    return files;
}

bool HostOptions::Parse(int argc, char** argv, std::string* error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) {
                *error = "option " + arg + " needs a value";
                return false;
            }
            *out = argv[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            help = true;
            return true;
        }
        std::string text;
        if (const TextOption* option = FindTextOption(arg)) {
            if (!value(&(this->*option->target))) {
                return false;
            }
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--bypass") {
            bypass = true;
        } else if (arg == "--test-signal") {
            testSignal = true;
        } else if (arg == "--own-window") {
            ownWindow = true;
        } else if (arg == "--scale") {
            if (!value(&text)) {
                return false;
            }
            // "150%" as the editor's menu writes it, or "150".
            const std::string percent =
                !text.empty() && text.back() == '%' ? text.substr(0, text.size() - 1) : text;
            if (!ParseInt(percent, 1, kLargestNumber, &scale)) {
                *error = "--scale needs a percentage, not " + PrintableText(text) + DecimalCommaNote(percent);
                return false;
            }
        } else if (arg == "--type") {
            if (!value(&type)) {
                return false;
            }
            if (type != "mono" && type != "stereo") {
                *error = "--type is mono or stereo, not " + PrintableText(type);
                return false;
            }
        } else if (arg == "--set") {
            if (!value(&text)) {
                return false;
            }
            const auto equals = text.find('=');
            if (equals == std::string::npos || equals == 0) {
                *error = "--set needs NAME=VALUE, not " + PrintableText(text);
                return false;
            }
            settings.emplace_back(text.substr(0, equals), text.substr(equals + 1));
        } else if (arg == "--block") {
            if (!value(&text)) {
                return false;
            }
            if (!ParseInt(text, 1, kMaxBlock, &block)) {
                *error = "--block needs a positive whole number up to " + std::to_string(kMaxBlock) +
                         " (the largest block), not " + PrintableText(text) + DecimalCommaNote(text);
                return false;
            }
        } else if (arg == "--rate") {
            if (!value(&text)) {
                return false;
            }
            if (!ParseInt(text, 1, kLargestNumber, &rate)) {
                *error = "--rate needs a positive whole number, not " + PrintableText(text) +
                         DecimalCommaNote(text);
                return false;
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A file name that starts with a dash is given as ./-NAME.
            *error = "unknown option " + PrintableText(arg);
            return false;
        } else if (command.empty()) {
            command = arg;
        } else if (command == "state" && subcommand.empty()) {
            subcommand = arg;
        } else {
            files.push_back(arg);
        }
    }
    if (command.empty()) {
        *error = "no command";
        return false;
    }
    return true;
}
