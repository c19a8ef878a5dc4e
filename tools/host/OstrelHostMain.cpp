// ostrel-host: loads the plug-in bundle and drives one instance through its entry points, as a host
// would: descriptions, controls, offline rendering of audio files and the state chunk.
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/PrintableText.h"
#include "platform/bundle/ProgramLocation.h"
#include "platform/rtas/FourCharCode.h"
#include "tools/host/AudioFileWriter.h"
#include "tools/host/ClosedStandardStreams.h"
#include "tools/host/EditorScript.h"
#include "tools/host/EditorSession.h"
#include "tools/host/HostSettings.h"
#include "tools/host/HostSignals.h"
#include "tools/host/ReadingWarnings.h"
#include "tools/host/RenderCommand.h"
#include "tools/host/StandardOutput.h"
#include "tools/reader/AudioFile.h"

namespace {
const char* const kKindNames[] = {"onoff", "list", "discrete", "linear"};

// The commands and their options; render's lines name the formats it reads, as the README lists them,
// before the endings of the names it writes (Usage).
const char* kUsageHead =
    "usage: ostrel-host info\n"
    "       ostrel-host controls [--json]\n"
    "       ostrel-host render IN OUT [--type mono|stereo] [--preset NAME] [--preset-file P]\n"
    "                   [--set NAME=VALUE]... [--sidechain SC] [--block N] [--rate R] [--bypass]\n"
    "                   [--state-in F] [--state-out F]\n"
    "       ostrel-host render --test-signal OUT [the options of render]\n"
    "                   (the built-in test signal in place of IN: 4 s at --rate R, 48000 by default)\n"
    "                   IN and SC: WAV, RF64, W64, AIFF, AIFF-C, CAF, AU, 8SVX, AVR, VOC, WVE,\n"
    "                   NIST, SDS, MAT4, MAT5, MPC2K, XI, IRCAM, PVF, PAF, HTK, FLAC, Ogg Vorbis,\n"
    "                   Opus, MPEG audio layers I to III (MP3)\n"
    "                   OUT: a name ending in ";
const char* kUsageTail =
    "       ostrel-host state save F [--state-in F] [--preset NAME] [--preset-file P] [--set NAME=VALUE]...\n"
    "       ostrel-host state load F [--save G]\n"
    "       ostrel-host editor [--preset NAME] [--preset-file F] [--set NAME=VALUE]... [--state-in F]\n"
    "                   [--scale PERCENT] [--own-window] [--input IN] [--script FILE]\n"
    "                   [--screenshot OUT.png] [--dump OUT.json]\n"
    "       ostrel-host --version\n"
    "       (every command also takes --bundle PATH/Ostrel.so, or --bundle FOLDER.bundle)\n"
    "       The instance takes --state-in first, then the factory preset NAME, then the preset file P\n"
    "       (one the plug-in saved: the editor's Save Preset...), then each --set in the order given.\n";

// The usage, with the endings render writes from the writer's own table.
std::string Usage()
{
    std::string usage = kUsageHead;
    return usage.append(AudioFileWriter::WrittenEndings()).append("\n").append(kUsageTail);
}

std::string CodeText(std::uint32_t code)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", code);
    return text;
}

std::string JsonText(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

int Info(const HostBundle& bundle, HostInstance& instance)
{
    OstrelGroupInfo group{};
    bundle.Call(kOstrelGroupInfo, &group);
    std::printf("group:    %s %d\n", group.productName, group.productVersion);
    std::printf("maker:    %s (%s)\n", group.makerName, FourCCText(group.makerCode).c_str());
    std::printf("product:  %s\n", group.productName);
    for (int k = 0; k < group.typeCount; ++k) {
        OstrelTypeInfo type{};
        type.index = k;
        bundle.Call(kOstrelTypeInfo, &type);
        if (k == 0) {
            std::printf("plug-in:  %s, category %d%s\n", FourCCText(type.pluginCode).c_str(), type.category,
                        type.category == 1 ? " (EQ)" : "");
        }
        std::printf("type %s: %s, %d in%s, %d out\n", FourCCText(type.typeCode).c_str(), type.name,
                    type.inputs, type.sideChain ? " + side-chain" : "", type.outputs);
    }
    std::printf("latency:  %d samples\n", instance.Latency());
    std::printf("controls: %zu\n", instance.Controls().size());
    return 0;
}

int Controls(const HostInstance& instance, bool json)
{
    const auto& controls = instance.Controls();
    if (json) {
        std::printf("[\n");
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const HostControl& c = controls[i];
        const char* kind = kKindNames[c.kind & 3];
        if (!json) {
            std::printf("%3d %s %-9s %-34s %s..%s step %s default %s\n", c.index, CodeText(c.code).c_str(),
                        kind, c.display.c_str(), NumberText(c.min).c_str(), NumberText(c.max).c_str(),
                        NumberText(c.step).c_str(), NumberText(c.defaultValue).c_str());
            continue;
        }
        std::string entries;
        for (std::size_t e = 0; e < c.entries.size(); ++e) {
            entries += (e ? ", " : "") + JsonText(c.entries[e]);
        }
        std::printf(
            "  {\"index\": %d, \"code\": %s, \"name\": %s, \"kind\": \"%s\", \"min\": %s, \"max\": %s, "
            "\"step\": %s, \"default\": %s, \"entries\": [%s]}%s\n",
            c.index, JsonText(CodeText(c.code)).c_str(), JsonText(c.name).c_str(), kind,
            NumberText(c.min).c_str(), NumberText(c.max).c_str(), NumberText(c.step).c_str(),
            NumberText(c.defaultValue).c_str(), entries.c_str(), i + 1 < controls.size() ? "," : "");
    }
    if (json) {
        std::printf("]\n");
    }
    return 0;
}

// The GUI-scale parameter set to the entry "PERCENT%"; a scale the plug-in does not have is refused
// with the list of those it has.
bool ApplyScale(HostInstance& instance, int percent)
{
    const std::string entry = std::to_string(percent) + "%";
    std::string scales;
    for (const HostControl& control : instance.Controls()) {
        if (control.display.find("Scale") == std::string::npos) {
            continue;
        }
        for (std::size_t i = 0; i < control.entries.size(); ++i) {
            if (control.entries[i] == entry) {
                return instance.SetPlain(control.index, double(i));
            }
            scales += (scales.empty() ? "" : ", ") + control.entries[i];
        }
    }
    Fail(kExitBadInput, "the plug-in has no GUI scale of " + entry +
                            (scales.empty() ? "; it has no GUI scales" : "; its scales are " + scales));
    return false;
}

int Editor(const HostBundle& bundle, const HostOptions& options)
{
    if (!options.files.empty()) {
        return Fail(kExitBadInput, "editor takes no files (see ostrel-host --help)");
    }
    CheckedOutputs checked;
    if (const int code = CheckFilesOfRun(options, &checked)) {
        return code;
    }
    // The instance runs at the input's rate, as a host runs it at its session's.
    AudioFile input;
    std::string error;
    if (!options.input.empty() && !input.Open(options.input, &error)) {
        return Fail(kExitBadInput, error);
    }
    // What the reader leaves out of the input, as a render says it: what it knows from the start now,
    // and what reading finds (a decoder's stop) at the end.
    const std::string inputName = PrintableText(options.input);
    std::vector<std::string> said;
    SayReadingWarnings(input, inputName, &said);
    const int rate = options.input.empty() ? kDefaultRate : input.SampleRate();
    HostInstance instance(bundle);
    std::string preset;
    if (const int code = PrepareInstance(bundle, options, 2, rate, &instance, &preset)) {
        return code;
    }
    if (options.scale && !ApplyScale(instance, options.scale)) {
        return kExitBadInput;
    }
    std::fputs(SavedDefaultLine(instance).c_str(), stdout);
    std::fflush(stdout);
    EditorOptions editor;
    editor.ownWindow = options.ownWindow;
    editor.input = options.input.empty() ? nullptr : &input;
    editor.script = options.script;
    editor.screenshot = options.screenshot;
    editor.dump = options.dump;
    editor.checked = &checked;
    EditorSession session(bundle, instance, editor);
    const int code = session.Run();
    SayReadingWarnings(input, inputName, &said);
    return code;
}

// The parameters whose values differ from the plug-in's own defaults, one line each: the same list
// whatever default the user saved.
void ListChangedParameters(const HostInstance& instance)
{
    for (const HostControl& control : instance.Controls()) {
        std::int32_t value = 0;
        double plain = 0;
        std::string text;
        if (control.index != kMasterBypassControl && instance.Get(control.index, &value, &plain, &text) &&
            std::fabs(plain - control.parameterDefault) > 1e-6 * std::fmax(1.0, control.max - control.min)) {
            std::printf("%s = %s\n", control.display.c_str(), text.c_str());
        }
    }
}

int State(const HostBundle& bundle, const HostOptions& options)
{
    if ((options.subcommand != "save" && options.subcommand != "load") || options.files.size() != 1) {
        return Fail(kExitBadInput, "state needs save F or load F (see ostrel-host --help)");
    }
    CheckedOutputs checked;
    if (const int code = CheckFilesOfRun(options, &checked)) {
        return code;
    }
    HostInstance instance(bundle);
    std::string preset;
    if (const int code = PrepareInstance(bundle, options, 2, kDefaultRate, &instance, &preset)) {
        return code;
    }
    if (options.subcommand == "save") {
        for (const auto& setting : options.settings) {
            const HostControl* control = instance.FindControl(setting.first);
            if (control && control->index == kMasterBypassControl) {
                std::fprintf(stderr,
                             "ostrel-host: note: %s is the host's control; the state does not hold it\n",
                             setting.first.c_str());
            }
        }
        const int code = SaveStateFile(instance, options.files[0], checked.Take(options.files[0]));
        std::fputs(code == 0 ? SavedDefaultLine(instance).c_str() : "", stdout);
        return code;
    }
    if (const int code = LoadStateFile(instance, options.files[0])) {
        return code;
    }
    // A state that does not set every parameter leaves the others as the saved default set them.
    std::fputs(SavedDefaultLine(instance).c_str(), stdout);
    ListChangedParameters(instance);
    return options.saveAgain.empty()
               ? 0
               : SaveStateFile(instance, options.saveAgain, checked.Take(options.saveAgain));
}

// Refuses words after a command that takes none; 0 when there are none.
int RefuseExtraWords(const HostOptions& options)
{
    const bool takesNone = options.command == "info" || options.command == "controls";
    if (!takesNone || options.files.empty()) {
        return 0;
    }
    return Fail(kExitBadInput, options.command + " takes no files or other words, not \"" +
                                   PrintableText(options.files[0]) + "\" (see ostrel-host --help)");
}

// The bundle's library that the run loads, from --bundle, else OSTREL_BUNDLE, else the bundle built or
// installed with the tool (beside options->program), into options->library and the word that named it;
// 0, or exit code 2 once the message says why the bundle given is none (an empty OSTREL_BUNDLE, "-", a
// missing file, not a regular file) or why there is no default one.
int FindLibrary(HostOptions* options)
{
    const char* fromEnvironment = std::getenv("OSTREL_BUNDLE");
    std::string given, error;
    if (!options->bundle.empty()) {
        given = options->bundle;
        options->libraryWord = "--bundle";
    } else if (fromEnvironment) {
        // Set but empty is most likely a variable that a script left unset ("OSTREL_BUNDLE=$B"): the
        // default bundle in its place would render with another plug-in than the one meant.
        if (!*fromEnvironment) {
            return Fail(kExitBadInput, "OSTREL_BUNDLE is empty: set it to the bundle, or unset it for the "
                                       "bundle built with ostrel-host");
        }
        given = fromEnvironment;
        options->libraryWord = "OSTREL_BUNDLE";
    } else if (given = HostBundle::DefaultBundle(options->program, OSTREL_BUNDLE_FROM_PROGRAM, &error);
               given.empty()) {
        return Fail(kExitBadInput, error);
    }
    if (given == "-") {
        return Fail(kExitBadInput, StandardStreamMessage(options->libraryWord) + "; nothing was written");
    }
    options->library = HostBundle::LibraryPath(given, OSTREL_BUNDLE_LIBRARY, &error);
    return options->library.empty() ? Fail(kExitBadInput, error) : 0;
}

int Describe(const HostBundle& bundle, const HostOptions& options)
{
    HostInstance instance(bundle);
    std::string preset;
    if (const int code = PrepareInstance(bundle, options, 2, kDefaultRate, &instance, &preset)) {
        return code;
    }
    return options.command == "info" ? Info(bundle, instance) : Controls(instance, options.json);
}

// What a signal's line says the command was doing and left of its outputs, ready before it starts.
void PrepareInterruptedWork(const HostOptions& options)
{
    const std::string none;
    const std::string& file = options.files.empty() ? none : options.files.back();
    if (options.command == "render" && !file.empty()) {
        SetInterruptedWork(InterruptedWork("rendering " + PrintableText(file), {&file, &options.stateOut}));
    } else if (options.command == "state" && options.subcommand == "save" && !file.empty()) {
        SetInterruptedWork(InterruptedWork("saving the state " + PrintableText(file), {&file}));
    } else if (options.command == "state" && options.subcommand == "load" && !file.empty()) {
        SetInterruptedWork(InterruptedWork("loading the state " + PrintableText(file), {&options.saveAgain}));
    } else if (options.command == "editor") {
        SetInterruptedWork("; the editor was closed and no screenshot or dump was written");
    }
}

int RunCommand(int argc, char** argv)
{
    // The user's locale, as a host application sets it at start: the plug-in's files and the tool's
    // own numbers keep the C locale's form whatever it is.
    std::setlocale(LC_ALL, "");
    HostOptions options;
    std::string error;
    if (!options.Parse(argc, argv, &error)) {
        return Fail(kExitBadInput, error + "\n" + Usage());
    }
    if (options.help) {
        std::printf(
            "%s\nScript lines of editor --script FILE, one per loop turn (\"#\" starts a comment):\n%s",
            Usage().c_str(), EditorScript::Usage().c_str());
        return 0;
    }
    if (options.version) {
        std::printf("ostrel-host %s (host protocol %d)\n", OSTREL_VERSION, OSTREL_HOST_PROTOCOL_VERSION);
        return 0;
    }
    if (const int code = RefuseExtraWords(options)) {
        return code;
    }
    // An option out of place is refused as such, before its value is looked at.
    if (const std::string untaken = UntakenOptionMessage(options); !untaken.empty()) {
        return Fail(kExitBadInput, untaken);
    }
    // A second value would quietly replace the first: which one was meant is the user's to say.
    if (const std::string repeated = RepeatedOptionMessage(options); !repeated.empty()) {
        return Fail(kExitBadInput, repeated + "; nothing was written");
    }
    if (!options.ReadValues(&error)) {
        return Fail(kExitBadInput, error + "\n" + Usage());
    }
    if (const std::string refusal = OptionFileRefusal(options); !refusal.empty()) {
        return Fail(kExitBadInput, refusal + "; nothing was written");
    }
    PrepareInterruptedWork(options);
    options.program = ProgramLocation::ProgramFile();
    options.loader = ProgramLocation::LoaderFile();
    if (const int code = FindLibrary(&options)) {
        return code;
    }
    HostBundle bundle;
    // A bundle of another protocol is the wrong file given, refused before anything is written.
    if (const HostBundle::LoadResult loaded = bundle.Load(options.library);
        loaded != HostBundle::LoadResult::kLoaded) {
        return Fail(loaded == HostBundle::LoadResult::kOtherProtocol ? kExitBadInput : kExitFailure,
                    bundle.Error());
    }
    if (options.command == "render") {
        return RunRender(bundle, options);
    }
    if (options.command == "state") {
        return State(bundle, options);
    }
    if (options.command == "editor") {
        return Editor(bundle, options);
    }
    if (options.command != "info" && options.command != "controls") {
        return Fail(kExitBadInput, "unknown command \"" + PrintableText(options.command) + "\"\n" + Usage());
    }
    return Describe(bundle, options);
}
} // namespace

int main(int argc, char** argv)
{
    // Before anything is opened: no file of the run takes the number of a standard stream.
    ClosedStandardStreams::Hold();
    StandardOutput::Watch();
    // Before anything is written: a signal removes what is unfinished.
    InstallHostSignals();
    SetEndingCall(&HostBundle::EndAtOnce);
    const int code = RunCommand(argc, argv);
    // A signal that ended the editor's run ends the process by it, now that the run, the instance
    // and the bundle are taken down.
    EndForReceivedSignal();
    // Whatever the command, its output cut short is a failure.
    return StandardOutput::Settle(code);
}
