// ostrel-host: loads the plug-in bundle and drives one instance through its entry points, as a host
// would: descriptions, controls, offline rendering of audio files and the state chunk.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/OutsideDocument.h"
#include "core/ReplaceFile.h"
#include "platform/rtas/FourCharCode.h"
#include "platform/rtas/HostStateChunk.h"
#include "platform/rtas/LocaleFreeNumber.h"
#include "tools/host/AudioFile.h"
#include "tools/host/AudioFileWriter.h"
#include "tools/host/EditorScript.h"
#include "tools/host/EditorSession.h"
#include "tools/host/HostInstance.h"
#include "tools/host/HostOptions.h"

namespace {
constexpr int kExitFailure = 1;
constexpr int kExitBadInput = 2;
constexpr double kBuiltInSeconds = 4.0;
constexpr int kDefaultRate = 48000;
// The host's master bypass is control 1; the plug-in's parameters follow it.
constexpr int kMasterBypassControl = 1;
// Files longer than this many seconds report their progress.
constexpr double kProgressSeconds = 10.0;
const char* const kKindNames[] = {"onoff", "list", "discrete", "linear"};

const char* kUsage =
    "usage: ostrel-host info\n"
    "       ostrel-host controls [--json]\n"
    "       ostrel-host render [IN.wav] OUT.wav [--type mono|stereo] [--preset NAME] [--preset-file P]\n"
    "                   [--set NAME=VALUE]... [--sidechain SC.wav] [--block N] [--rate R] [--bypass]\n"
    "                   [--state-in F] [--state-out F]\n"
    "       ostrel-host state save F [--preset NAME] [--preset-file P] [--set NAME=VALUE]...\n"
    "       ostrel-host state load F [--save G]\n"
    "       ostrel-host editor [--preset NAME] [--preset-file F] [--set NAME=VALUE]... [--state-in F]\n"
    "                   [--scale PERCENT] [--own-window] [--input IN.wav] [--script FILE]\n"
    "                   [--screenshot OUT.png] [--dump OUT.json]\n"
    "       (every command also takes --bundle PATH/Ostrel.so)\n"
    "       The instance takes --state-in first, then the factory preset NAME, then the preset file P\n"
    "       (one the plug-in saved), then each --set in the order given.\n";

int Fail(int code, const std::string& message)
{
    std::fprintf(stderr, "ostrel-host: %s\n", message.c_str());
    return code;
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

// The effect type index by channel count (1 mono, 2 stereo); -1 when the bundle has none.
int TypeFor(const HostBundle& bundle, int channels, std::string* name)
{
    OstrelGroupInfo group{};
    bundle.Call(kOstrelGroupInfo, &group);
    for (int k = 0; k < group.typeCount; ++k) {
        OstrelTypeInfo type{};
        type.index = k;
        if (bundle.Call(kOstrelTypeInfo, &type) == 0 && type.outputs == channels) {
            *name = FourCCText(type.typeCode);
            return k;
        }
    }
    return -1;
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

// Applies every --set; false (with the message printed) for an unknown name or an unreadable value.
bool ApplySettings(HostInstance& instance, const HostOptions& options)
{
    for (const auto& [name, text] : options.settings) {
        const HostControl* control = instance.FindControl(name);
        if (!control) {
            Fail(kExitBadInput, "unknown parameter \"" + name + "\" (see ostrel-host controls)");
            return false;
        }
        double value = 0;
        bool found = false;
        for (std::size_t e = 0; e < control->entries.size(); ++e) {
            if (control->entries[e] == text) {
                value = double(e);
                found = true;
            }
        }
        if (!found && !ParseNumber(text, &value)) {
            Fail(kExitBadInput, "\"" + text + "\" is not a value of " + name);
            return false;
        }
        if (value < control->min || value > control->max) {
            const double limited = value < control->min ? control->min : control->max;
            std::fprintf(stderr, "ostrel-host: warning: %s = %s is outside %s..%s, using %s\n", name.c_str(),
                         text.c_str(), NumberText(control->min).c_str(), NumberText(control->max).c_str(),
                         NumberText(limited).c_str());
            value = limited;
        }
        if (!instance.SetPlain(control->index, value)) {
            Fail(kExitFailure, "the plug-in refused " + name);
            return false;
        }
    }
    return true;
}

// Selects --preset, then loads --preset-file; 0, or the exit code after the message is printed.
int ApplyPresets(HostInstance& instance, const HostOptions& options, std::string* applied)
{
    if (!options.preset.empty()) {
        const std::vector<std::string> names = instance.PresetNames();
        const auto found = std::find(names.begin(), names.end(), options.preset);
        if (found == names.end()) {
            std::string known;
            for (const std::string& name : names) {
                known += "\n  " + name;
            }
            return Fail(kExitBadInput, "no preset is named \"" + options.preset + "\"; " +
                                           (names.empty() ? "the plug-in has no presets"
                                                          : "the plug-in's presets are:" + known));
        }
        if (const int status = instance.SelectPreset(int(found - names.begin()))) {
            return Fail(kExitFailure, "the plug-in refused the preset \"" + options.preset + "\" (status " +
                                          std::to_string(status) + ")");
        }
        *applied = options.preset;
    }
    if (!options.presetFile.empty()) {
        const std::string& path = options.presetFile;
        // Checked here as well, so that the message can say what is wrong with the file.
        std::string text;
        const auto status = OutsideDocument::ReadFile(path.c_str(), OutsideDocument::kMaxBytes, &text);
        if (status != OutsideDocument::FileStatus::kRead) {
            return Fail(kExitBadInput,
                        path + " " + OutsideDocument::Describe(status) + "; nothing was loaded");
        }
        std::string name;
        if (const int code = instance.LoadPresetFile(path, &name)) {
            return Fail(kExitBadInput,
                        path + " is not a preset file of this plug-in, or it is damaged (status " +
                            std::to_string(code) + "); nothing was loaded");
        }
        *applied = name + " (" + path + ")";
    }
    return 0;
}

int SaveState(HostInstance& instance, const std::string& path)
{
    std::vector<unsigned char> chunk;
    std::string error;
    if (!instance.SaveState(&chunk, &error)) {
        return Fail(kExitFailure, error);
    }
    // Replaced whole, so that a failed write leaves an earlier state file as it was.
    if (!ReplaceFileContents(path, std::string(chunk.begin(), chunk.end()))) {
        return Fail(kExitFailure, "cannot write " + path);
    }
    return 0;
}

int LoadState(HostInstance& instance, const std::string& path)
{
    // The host's header, the document's length, then a document of at most the outside limit.
    constexpr std::size_t kMaxStateBytes =
        OutsideDocument::kMaxBytes + HostStateChunk::kHeaderSize + sizeof(std::int32_t);
    std::string bytes;
    const OutsideDocument::FileStatus status =
        OutsideDocument::ReadFile(path.c_str(), kMaxStateBytes, &bytes);
    if (status != OutsideDocument::FileStatus::kRead) {
        return Fail(kExitBadInput, path + " " + OutsideDocument::Describe(status));
    }
    if (bytes.size() < std::size_t(HostStateChunk::kHeaderSize)) {
        return Fail(kExitBadInput, path + " is too short to be a state file");
    }
    std::vector<unsigned char> chunk(bytes.begin(), bytes.end());
    const FourCC id = HostInstance::ChunkIdOf(chunk);
    if (id != HostInstance::kStateChunkId) {
        return Fail(kExitBadInput, path + " holds the state of another plug-in (chunk id " + FourCCText(id) +
                                       ", not " + FourCCText(HostInstance::kStateChunkId) + ")");
    }
    if (const int code = instance.LoadState(chunk)) {
        return Fail(kExitBadInput, path + " is not a state of this plug-in, or it is damaged (status " +
                                       std::to_string(code) + ")");
    }
    return 0;
}

// The built-in signal, one frame after the other: a slow sine sweep on the left, a decaying pluck
// train on the right.
class BuiltInSignal {
public:
    BuiltInSignal(int rate, int channels) : mRate(rate), mChannels(channels) {}
    std::int64_t Frames() const { return std::int64_t(kBuiltInSeconds * mRate); }
    // Up to frames interleaved frames; answers how many (0 at the end).
    int Read(float* interleaved, int frames)
    {
        const int n = int(std::min<std::int64_t>(frames, Frames() - mNext));
        for (int i = 0; i < n; ++i, ++mNext) {
            const double t = double(mNext) / mRate;
            const double frequency = 60.0 * std::pow(200.0, t / kBuiltInSeconds);
            mPhase += 2.0 * M_PI * frequency / mRate;
            const double beat = std::fmod(t, 0.25);
            const double pluck = std::exp(-beat * 18.0) * std::sin(2.0 * M_PI * 220.0 * t);
            interleaved[i * mChannels] = float(0.5 * std::sin(mPhase));
            if (mChannels > 1) {
                interleaved[i * mChannels + 1] = float(0.7 * pluck);
            }
        }
        return n;
    }

private:
    int mRate, mChannels;
    std::int64_t mNext = 0;
    double mPhase = 0;
};

// Peak and RMS of everything measured so far.
struct Level {
    double peak = 0;
    double sum = 0;
    std::int64_t count = 0;

    void Add(const float* samples, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i) {
            peak = std::fmax(peak, std::fabs(double(samples[i])));
            sum += double(samples[i]) * double(samples[i]);
        }
        count += std::int64_t(n);
    }
    double Rms() const { return count ? std::sqrt(sum / double(count)) : 0.0; }
};

std::string Dbfs(double gain)
{
    return gain > 0 ? LocaleFreeNumber(20.0 * std::log10(gain), 2) + " dBFS" : "-inf dBFS";
}

// The blocks of one render: planar buffers for the plug-in, interleaved ones for the files.
struct RenderBuffers {
    RenderBuffers(int channels, int block)
        : planarIn(std::size_t(block) * 3), planarOut(std::size_t(block) * 2),
          fileIn(std::size_t(block) * std::size_t(channels)),
          fileOut(std::size_t(block) * std::size_t(channels))
    {
        for (int c = 0; c < 3; ++c) {
            in[c] = planarIn.data() + std::size_t(c) * std::size_t(block);
        }
        for (int c = 0; c < 2; ++c) {
            out[c] = planarOut.data() + std::size_t(c) * std::size_t(block);
        }
    }
    std::vector<float> planarIn, planarOut, fileIn, fileOut, sideChain;
    float* in[3] = {};
    float* out[2] = {};
};

int Render(const HostBundle& bundle, const HostOptions& options)
{
    if (options.files.empty() || options.files.size() > 2) {
        return Fail(kExitBadInput, std::string("render needs [IN] OUT\n") + kUsage);
    }
    const std::string outPath = options.files.back();
    std::string error;
    AudioFile inputFile;
    int rate = options.rate ? options.rate : kDefaultRate;
    int inputChannels = options.type == "mono" ? 1 : 2;
    if (options.files.size() == 2) {
        if (!inputFile.Open(options.files[0], &error)) {
            return Fail(kExitBadInput, error);
        }
        if (options.rate && options.rate != inputFile.SampleRate()) {
            return Fail(kExitBadInput, "--rate " + std::to_string(options.rate) +
                                           " differs from the input's " +
                                           std::to_string(inputFile.SampleRate()) + " Hz");
        }
        rate = inputFile.SampleRate();
        inputChannels = inputFile.Channels();
    } else if (!CheckRenderRate(rate, "--rate", &error)) {
        return Fail(kExitBadInput, error);
    }
    BuiltInSignal builtIn(rate, inputChannels);
    const bool fromFile = options.files.size() == 2;
    const std::int64_t frames = fromFile ? inputFile.Frames() : builtIn.Frames();
    const int channels = options.type.empty() ? inputChannels : (options.type == "mono" ? 1 : 2);
    if (inputChannels != channels || channels < 1 || channels > 2) {
        return Fail(kExitBadInput, "the input has " + std::to_string(inputChannels) + " channels; the " +
                                       (options.type.empty() ? "plug-in" : options.type) + " type takes " +
                                       std::to_string(channels > 2 ? 2 : channels));
    }
    AudioFile sideChain;
    if (!options.sideChain.empty()) {
        if (!sideChain.Open(options.sideChain, &error)) {
            return Fail(kExitBadInput, error);
        }
        if (sideChain.SampleRate() != rate) {
            return Fail(kExitBadInput, "the side-chain's rate differs from the input's");
        }
    }
    std::string typeName;
    const int type = TypeFor(bundle, channels, &typeName);
    if (type < 0) {
        return Fail(kExitFailure,
                    "the bundle has no effect type with " + std::to_string(channels) + " channels");
    }
    HostInstance instance(bundle);
    if (!instance.Create(type, rate, options.block, &error)) {
        return Fail(kExitFailure, error);
    }
    if (!options.stateIn.empty()) {
        if (const int code = LoadState(instance, options.stateIn)) {
            return code;
        }
    }
    std::string preset;
    if (const int code = ApplyPresets(instance, options, &preset)) {
        return code;
    }
    if (!ApplySettings(instance, options)) {
        return kExitBadInput;
    }
    if (options.bypass) {
        instance.SetPlain(kMasterBypassControl, 1.0);
    }
    const bool withSideChain = !options.sideChain.empty();
    if (withSideChain) {
        instance.SetSideChain(true);
    }

    const int block = options.block;
    RenderBuffers buffers(channels, block);
    if (withSideChain) {
        buffers.sideChain.resize(std::size_t(block) * std::size_t(sideChain.Channels()));
    }
    // One block of silence first: a freshly built instance (its oversampling chains in particular)
    // answers its first block with silence, and the latency it reports holds from then on.
    std::fill(buffers.planarIn.begin(), buffers.planarIn.end(), 0.0f);
    if (!instance.Render(buffers.in, buffers.out, block)) {
        return Fail(kExitFailure, "the plug-in refused to render");
    }
    const int latency = instance.Latency();

    AudioFileWriter writer;
    if (!writer.Open(outPath, rate, channels, &error)) {
        return Fail(kExitFailure, error);
    }
    const bool progress = frames > kProgressSeconds * rate;
    int lastPercent = -1;
    double renderSeconds = 0;
    Level inLevel, outLevel;
    std::int64_t fed = 0, inputEnd = frames, written = 0;
    bool warnedShort = false;
    // The input, then silence until the latency's worth of tail has come out; the first latency
    // frames of the output are dropped.
    while (written < inputEnd) {
        const int n = int(std::min<std::int64_t>(block, inputEnd + latency - fed));
        const int want = int(std::min<std::int64_t>(n, std::max<std::int64_t>(inputEnd - fed, 0)));
        const int got = want > 0 ? (fromFile ? inputFile.Read(buffers.fileIn.data(), want)
                                             : builtIn.Read(buffers.fileIn.data(), want))
                                 : 0;
        if (got < want) {
            inputEnd = fed + got;
            warnedShort = true;
        }
        inLevel.Add(buffers.fileIn.data(), std::size_t(got) * std::size_t(channels));
        for (int c = 0; c < channels; ++c) {
            for (int s = 0; s < n; ++s) {
                buffers.in[c][s] = s < got ? buffers.fileIn[std::size_t(s * channels + c)] : 0.0f;
            }
        }
        if (withSideChain) {
            const int scGot = want > 0 ? sideChain.Read(buffers.sideChain.data(), want) : 0;
            for (int s = 0; s < n; ++s) {
                buffers.in[channels][s] =
                    s < scGot ? buffers.sideChain[std::size_t(s) * std::size_t(sideChain.Channels())] : 0.0f;
            }
        }
        const auto start = std::chrono::steady_clock::now();
        if (!instance.Render(buffers.in, buffers.out, n)) {
            return Fail(kExitFailure, "the plug-in refused to render");
        }
        renderSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Output frame fed + s is input frame fed + s - latency.
        const int first = int(std::clamp<std::int64_t>(latency - fed, 0, n));
        const int last = int(std::clamp<std::int64_t>(inputEnd + latency - fed, 0, n));
        fed += n;
        if (last <= first) {
            continue;
        }
        for (int s = first; s < last; ++s) {
            for (int c = 0; c < channels; ++c) {
                buffers.fileOut[std::size_t((s - first) * channels + c)] = buffers.out[c][s];
            }
        }
        const std::size_t samples = std::size_t(last - first) * std::size_t(channels);
        outLevel.Add(buffers.fileOut.data(), samples);
        if (!writer.Write(buffers.fileOut.data(), last - first, &error)) {
            return Fail(kExitFailure, error);
        }
        written += last - first;
        const int percent = int(100.0 * double(written) / double(std::max<std::int64_t>(1, frames)));
        if (progress && percent / 10 != lastPercent / 10) {
            std::fprintf(stderr, "\rrendering %3d%%", percent);
            lastPercent = percent;
        }
    }
    if (progress) {
        std::fprintf(stderr, "\n");
    }
    if (!writer.Finish(&error)) {
        return Fail(kExitFailure, error);
    }
    if (warnedShort) {
        std::fprintf(
            stderr, "ostrel-host: warning: %s ends after %lld of the %lld frames it declares (damaged?)\n",
            options.files[0].c_str(), static_cast<long long>(inputEnd), static_cast<long long>(frames));
    }
    if (!options.stateOut.empty()) {
        if (const int code = SaveState(instance, options.stateOut)) {
            return code;
        }
    }
    const double seconds = double(inputEnd) / rate;
    std::printf("type:        %s (%d channel%s)%s\n", typeName.c_str(), channels, channels > 1 ? "s" : "",
                options.bypass ? ", bypassed" : "");
    if (!preset.empty()) {
        std::printf("preset:      %s\n", preset.c_str());
    }
    std::printf("latency:     %d samples (compensated)\n", latency);
    std::printf("input:       peak %s, RMS %s\n", Dbfs(inLevel.peak).c_str(), Dbfs(inLevel.Rms()).c_str());
    std::printf("output:      peak %s, RMS %s\n", Dbfs(outLevel.peak).c_str(), Dbfs(outLevel.Rms()).c_str());
    std::printf("duration:    %s s at %d Hz\n", LocaleFreeNumber(seconds, 3).c_str(), rate);
    std::printf("real time:   %sx\n",
                renderSeconds > 0 ? LocaleFreeNumber(seconds / renderSeconds, 1).c_str() : "inf");
    std::printf("written:     %s\n", outPath.c_str());
    return 0;
}

// The GUI-scale parameter set to the entry "PERCENT%".
bool ApplyScale(HostInstance& instance, int percent)
{
    const std::string entry = std::to_string(percent) + "%";
    for (const HostControl& control : instance.Controls()) {
        if (control.display.find("Scale") == std::string::npos) {
            continue;
        }
        for (std::size_t i = 0; i < control.entries.size(); ++i) {
            if (control.entries[i] == entry) {
                return instance.SetPlain(control.index, double(i));
            }
        }
    }
    std::fprintf(stderr, "the plug-in has no GUI scale of %s\n", entry.c_str());
    return false;
}

int Editor(const HostBundle& bundle, const HostOptions& options)
{
    if (!options.files.empty()) {
        return Fail(kExitBadInput, std::string("editor takes no files\n") + kUsage);
    }
    std::string typeName, error;
    HostInstance instance(bundle);
    if (!instance.Create(TypeFor(bundle, 2, &typeName), kDefaultRate, options.block, &error)) {
        return Fail(kExitFailure, error);
    }
    if (!options.stateIn.empty()) {
        if (const int code = LoadState(instance, options.stateIn)) {
            return code;
        }
    }
    std::string preset;
    if (const int code = ApplyPresets(instance, options, &preset)) {
        return code;
    }
    if (!ApplySettings(instance, options) || (options.scale && !ApplyScale(instance, options.scale))) {
        return kExitBadInput;
    }
    EditorOptions editor;
    editor.ownWindow = options.ownWindow;
    editor.input = options.input;
    editor.script = options.script;
    editor.screenshot = options.screenshot;
    editor.dump = options.dump;
    EditorSession session(bundle, instance, editor);
    return session.Run();
}

int State(const HostBundle& bundle, const HostOptions& options)
{
    if ((options.subcommand != "save" && options.subcommand != "load") || options.files.size() != 1) {
        return Fail(kExitBadInput, std::string("state needs save F or load F\n") + kUsage);
    }
    std::string typeName, error;
    HostInstance instance(bundle);
    if (!instance.Create(TypeFor(bundle, 2, &typeName), kDefaultRate, options.block, &error)) {
        return Fail(kExitFailure, error);
    }
    if (options.subcommand == "save") {
        std::string preset;
        if (const int code = ApplyPresets(instance, options, &preset)) {
            return code;
        }
        if (!ApplySettings(instance, options)) {
            return kExitBadInput;
        }
        for (const auto& setting : options.settings) {
            const HostControl* control = instance.FindControl(setting.first);
            if (control && control->index == kMasterBypassControl) {
                std::fprintf(stderr,
                             "ostrel-host: note: %s is the host's control; the state does not hold it\n",
                             setting.first.c_str());
            }
        }
        return SaveState(instance, options.files[0]);
    }
    if (const int code = LoadState(instance, options.files[0])) {
        return code;
    }
    for (const HostControl& control : instance.Controls()) {
        std::int32_t value = 0;
        double plain = 0;
        std::string text;
        if (control.index > 1 && instance.Get(control.index, &value, &plain, &text) &&
            std::fabs(plain - control.defaultValue) > 1e-6 * std::fmax(1.0, control.max - control.min)) {
            std::printf("%s = %s\n", control.display.c_str(), text.c_str());
        }
    }
    return options.saveAgain.empty() ? 0 : SaveState(instance, options.saveAgain);
}
} // namespace

int main(int argc, char** argv)
{
    HostOptions options;
    std::string error;
    if (!options.Parse(argc, argv, &error)) {
        return Fail(kExitBadInput, error + "\n" + kUsage);
    }
    if (options.help) {
        std::printf(
            "%s\nScript lines of editor --script FILE, one per loop turn (\"#\" starts a comment):\n%s",
            kUsage, EditorScript::Usage().c_str());
        return 0;
    }
    const char* fromEnvironment = std::getenv("OSTREL_BUNDLE");
    const std::string library = !options.bundle.empty()
                                    ? options.bundle
                                    : (fromEnvironment ? fromEnvironment : OSTREL_DEFAULT_BUNDLE);
    const bool saving = options.command == "render" || options.command == "editor" ||
                        (options.command == "state" && options.subcommand == "save");
    if (!saving && (!options.preset.empty() || !options.presetFile.empty())) {
        return Fail(kExitBadInput,
                    "--preset and --preset-file go with render and state save\n" + std::string(kUsage));
    }
    HostBundle bundle;
    if (!bundle.Load(library)) {
        return Fail(kExitFailure, bundle.Error());
    }
    if (options.command == "render") {
        return Render(bundle, options);
    }
    if (options.command == "state") {
        return State(bundle, options);
    }
    if (options.command == "editor") {
        return Editor(bundle, options);
    }
    if (options.command != "info" && options.command != "controls") {
        return Fail(kExitBadInput, "unknown command " + options.command + "\n" + kUsage);
    }
    std::string typeName;
    HostInstance instance(bundle);
    if (!instance.Create(TypeFor(bundle, 2, &typeName), kDefaultRate, options.block, &error)) {
        return Fail(kExitFailure, error);
    }
    return options.command == "info" ? Info(bundle, instance) : Controls(instance, options.json);
}
