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
            if (!ParseInt(text, 1, kLargestNumber, &scale)) {
                *error = "--scale needs a percentage, not " + PrintableText(text);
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
                         " (the largest block), not " + PrintableText(text);
                return false;
            }
        } else if (arg == "--rate") {
            if (!value(&text)) {
                return false;
            }
            if (!ParseInt(text, 1, kLargestNumber, &rate)) {
                *error = "--rate needs a positive whole number, not " + PrintableText(text);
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
