// The settings order, state files and messages shared by the ostrel-host commands.
#include "tools/host/HostSettings.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "core/OutsideDocument.h"
#include "core/PrintableText.h"
#include "core/ReplaceFile.h"
#include "platform/rtas/FourCharCode.h"
#include "platform/rtas/HostStateChunk.h"
#include "tools/host/SystemErrorText.h"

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

} // namespace

bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::string CountOf(long long count, const std::string& noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

namespace {

// The plain value a --set text stands for: the index of a list's entry of that text (an exact match
// first, else the first that differs from it only in case), or a number; a fraction only for a
// continuous control. False for anything else.
bool ReadSetValue(const HostControl& control, const std::string& text, double* value)
{
    const auto& entries = control.entries;
    auto entry = std::find(entries.begin(), entries.end(), text);
    if (entry == entries.end()) {
        entry = std::find_if(entries.begin(), entries.end(),
                             [&](const std::string& e) { return EqualIgnoringCase(e, text); });
    }
    if (entry != entries.end()) {
        *value = double(entry - entries.begin());
        return true;
    }
    return ParseNumber(text, value) && (control.kind == kOstrelLinear || *value == std::floor(*value));
}

// Applies every --set; false (with the message printed) for an unknown name or an unreadable value.
bool ApplySetValues(HostInstance& instance, const HostOptions& options)
{
    for (const auto& [name, text] : options.settings) {
        const HostControl* control = instance.FindControl(name);
        if (!control) {
            Fail(kExitBadInput,
                 "unknown parameter \"" + PrintableText(name) + "\" (see ostrel-host controls)");
            return false;
        }
        double value = 0;
        if (!ReadSetValue(*control, text, &value)) {
            Fail(kExitBadInput,
                 "\"" + PrintableText(text) + "\" is not a value of " + name + AcceptedValues(*control));
            return false;
        }
        if (value < control->min || value > control->max) {
            const double limited = value < control->min ? control->min : control->max;
            std::fprintf(stderr, "ostrel-host: warning: %s = %s is outside %s..%s, using %s\n", name.c_str(),
                         PrintableText(text).c_str(), NumberText(control->min).c_str(),
                         NumberText(control->max).c_str(), NumberText(limited).c_str());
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
            return Fail(kExitBadInput, "no preset is named \"" + PrintableText(options.preset) + "\"; " +
                                           (names.empty() ? "the plug-in has no presets"
                                                          : "the plug-in's presets are:" + known));
        }
        if (const int status = instance.SelectPreset(int(found - names.begin()))) {
            return Fail(kExitFailure, "the plug-in refused the preset \"" + options.preset + "\" (status " +
                                          std::to_string(status) + ")");
        }
        *applied = PrintableText(options.preset);
    }
    if (!options.presetFile.empty()) {
        const std::string& path = options.presetFile;
        // Checked here as well, so that the message can say what is wrong with the file.
        std::string text;
        const auto status = OutsideDocument::ReadFile(path.c_str(), OutsideDocument::kMaxBytes, &text);
        if (status != OutsideDocument::FileStatus::kRead) {
            return Fail(kExitBadInput, PrintableText(path) + " " + OutsideDocument::Describe(status) +
                                           "; nothing was loaded");
        }
        std::string name;
        if (const int code = instance.LoadPresetFile(path, &name)) {
            return Fail(kExitBadInput,
                        PrintableText(path) +
                            " is not a preset file of this plug-in, or it is damaged (status " +
                            std::to_string(code) + "); nothing was loaded");
        }
        *applied = PrintableText(name) + " (" + PrintableText(path) + ")";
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
        return Fail(kExitFailure, "the bundle has no effect type with " + CountOf(channels, "channel"));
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

namespace {
// Why a new file cannot be made at the target because the folder it would go in is missing, or is
// not a folder ("cannot write nodir/out.wav: No such file or directory"); "" otherwise.
std::string MissingFolderMessage(const std::string& path, const OutputTarget& target)
{
    if (target.kind != OutputKind::kNew) {
        return {};
    }
    const std::size_t slash = target.path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : target.path.substr(0, slash));
    struct stat info {};
    const int reason = stat(folder.c_str(), &info) == 0 ? (S_ISDIR(info.st_mode) ? 0 : ENOTDIR) : errno;
    if (reason != ENOENT && reason != ENOTDIR) {
        return {};
    }
    return "cannot write " + PrintableText(path) + ": " + SystemErrorText(reason) + "; nothing was written";
}
} // namespace

std::string OutputRefusalMessage(const std::string& path)
{
    const OutputTarget target = ResolveOutputPath(path);
    if (MayWriteOutput(target.kind)) {
        return MissingFolderMessage(path, target);
    }
    // A read-only file is a file; the other refused kinds are not.
    const char* what = target.kind == OutputKind::kReadOnly ? "" : ", not a file";
    return PrintableText(OutputRefusal(path, target)) + what + "; nothing was written";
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
        return Fail(kExitFailure, "cannot write " + PrintableText(path) + ": " + SystemErrorText(errno));
    }
    return 0;
}

namespace {
// Whether the bytes begin with the host's state header that the file's own length fills, as every
// state file does whatever plug-in wrote it (a WAV or a text file does not).
// The bytes hold at least the header.
bool HasStateHeader(std::vector<unsigned char>& bytes)
{
    const HostStateChunk chunk(bytes.data(), int(bytes.size()));
    return std::size_t(chunk.TotalSize()) == bytes.size();
}

// Whether a file too large to be read as a state begins as a state of this plug-in does: a song
// taken for a state is no state at all, not merely a large one.
bool BeginsAsOurState(const std::string& path)
{
    int fd = -1;
    if (OutsideDocument::Open(path.c_str(), &fd) != OutsideDocument::FileStatus::kRead) {
        return false;
    }
    // A regular file larger than the header gives all of it in one read.
    std::vector<unsigned char> header(std::size_t(HostStateChunk::kHeaderSize));
    const bool read = pread(fd, header.data(), header.size(), 0) == ssize_t(header.size());
    close(fd);
    return read && HostInstance::ChunkIdOf(header) == HostInstance::kStateChunkId;
}
} // namespace

int LoadStateFile(HostInstance& instance, const std::string& path)
{
    // The host's header, the document's length, then a document of at most the outside limit.
    constexpr std::size_t kMaxStateBytes =
        OutsideDocument::kMaxBytes + HostStateChunk::kHeaderSize + sizeof(std::int32_t);
    const std::string shown = PrintableText(path);
    std::string bytes;
    const OutsideDocument::FileStatus status =
        OutsideDocument::ReadFile(path.c_str(), kMaxStateBytes, &bytes);
    if (status == OutsideDocument::FileStatus::kTooLarge && !BeginsAsOurState(path)) {
        return Fail(kExitBadInput, shown + " is not a state file");
    }
    if (status != OutsideDocument::FileStatus::kRead) {
        return Fail(kExitBadInput, shown + " " + OutsideDocument::Describe(status));
    }
    if (bytes.size() < std::size_t(HostStateChunk::kHeaderSize)) {
        return Fail(kExitBadInput, shown + " is too short to be a state file");
    }
    std::vector<unsigned char> chunk(bytes.begin(), bytes.end());
    const FourCC id = HostInstance::ChunkIdOf(chunk);
    if (id != HostInstance::kStateChunkId && !HasStateHeader(chunk)) {
        return Fail(kExitBadInput, shown + " is not a state file");
    }
    if (id != HostInstance::kStateChunkId) {
        return Fail(kExitBadInput, shown + " holds the state of another plug-in (chunk id " +
                                       PrintableText(FourCCText(id)) + ", not " +
                                       FourCCText(HostInstance::kStateChunkId) + ")");
    }
    if (const int code = instance.LoadState(chunk)) {
        return Fail(kExitBadInput, shown + " is not a state of this plug-in, or it is damaged (status " +
                                       std::to_string(code) + ")");
    }
    return 0;
}
