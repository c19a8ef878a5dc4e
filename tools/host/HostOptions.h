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
    bool help = false; // --help or -h: the usage, nothing else
    std::string stateIn, stateOut, saveAgain;
    std::string bundle;
    // editor
    int scale = 0; // --scale PERCENT; 0: the plug-in's own
    bool ownWindow = false;
    std::string input, script, screenshot, dump;

    // Reads argv; false with a message for an unknown option (any word starting with "-" that is
    // not one), a missing value or a bad number. A request for help ends the reading with success,
    // whatever else the line holds.
    bool Parse(int argc, char** argv, std::string* error);
};

// A whole decimal number in the C locale's form; false for anything else (NaN included).
bool ParseNumber(const std::string& text, double* value);
// A number in the C locale's form with at most six decimals, without trailing zeros ("0", "-9.6").
std::string NumberText(double value);
