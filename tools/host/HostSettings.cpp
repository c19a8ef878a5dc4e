// The settings order, state files and messages shared by the ostrel-host commands.
#include "tools/host/HostSettings.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/OutsideDocument.h"
#include "core/ReplaceFile.h"
#include "platform/rtas/FourCharCode.h"
#include "platform/rtas/HostStateChunk.h"

int Fail(int code, const std::string& message)
{
    std::fprintf(stderr, "ostrel-host: %s\n", message.c_str());
    return code;
}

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

namespace {
// What a --set of the control accepts, for the refusal of anything else: a list's entries one a line,
// as an unknown preset's refusal lists the presets, or a number's range and unit.
std::string AcceptedValues(const HostControl& control)
{
    if (!control.entries.empty()) {
        std::string values = "; its values are:";
        for (const std::string& entry : control.entries) {
            values += "\n  " + entry;
        }
        return values;
    }
    const char* number = control.kind == kOstrelDiscrete ? "a whole number" : "a number";
    return "; it takes " + std::string(number) + " from " + NumberText(control.min) + " to " +
           NumberText(control.max) + (control.unit.empty() ? "" : ", in " + control.unit);
}

// Applies every --set; false (with the message printed) for an unknown name or an unreadable value.
bool ApplySetValues(HostInstance& instance, const HostOptions& options)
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
            Fail(kExitBadInput, "\"" + text + "\" is not a value of " + name + AcceptedValues(*control));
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

} // namespace

int PrepareInstance(const HostBundle& bundle, const HostOptions& options, int channels, int rate,
                    HostInstance* instance, std::string* applied)
{
    std::string typeName, error;
    const int type = TypeFor(bundle, channels, &typeName);
    if (type < 0) {
        return Fail(kExitFailure,
                    "the bundle has no effect type with " + std::to_string(channels) + " channels");
    }
    if (!instance->Create(type, rate, options.block, &error)) {
        return Fail(kExitFailure, error);
    }
    if (!options.stateIn.empty()) {
        if (const int code = LoadStateFile(*instance, options.stateIn)) {
            return code;
        }
    }
    if (const int code = ApplyPresets(*instance, options, applied)) {
        return code;
    }
    return ApplySetValues(*instance, options) ? 0 : kExitBadInput;
}

std::string OutputRefusalMessage(const std::string& path)
{
    const OutputTarget target = ResolveOutputPath(path);
    if (MayWriteOutput(target.kind)) {
        return {};
    }
    // A read-only file is a file; the other refused kinds are not.
    const char* what = target.kind == OutputKind::kReadOnly ? "" : ", not a file";
    return OutputRefusal(path, target) + what + "; nothing was written";
}

int CheckOutputPaths(std::initializer_list<const std::string*> paths)
{
    for (const std::string* path : paths) {
        const std::string refusal = path->empty() ? std::string() : OutputRefusalMessage(*path);
        if (!refusal.empty()) {
            return Fail(kExitBadInput, refusal);
        }
    }
    return 0;
}

int SaveStateFile(HostInstance& instance, const std::string& path)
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

int LoadStateFile(HostInstance& instance, const std::string& path)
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
