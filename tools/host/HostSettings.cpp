// The settings order, state files and messages shared by the ostrel-host commands.
#include "tools/host/HostSettings.h"
#include "core/CLocaleText.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/OutsideDocument.h"
#include "core/PrintableText.h"
#include "core/ReplaceFile.h"
#include "platform/rtas/FourCharCode.h"
#include "platform/rtas/HostStateChunk.h"
#include "tools/host/ClosedStandardStreams.h"
#include "tools/host/HostSignals.h"
#include "tools/host/LeftBehindText.h"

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
// A list's entries one a line, each after its position, as a refusal lists them.
std::string EntriesByPosition(const std::vector<std::string>& entries)
{
    const int width = int(std::to_string(entries.size() - 1).size());
    std::string lines = "; its values are, by position:";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        char position[24];
        std::snprintf(position, sizeof position, "\n  %*zu  ", width, i);
        lines += position + entries[i];
    }
    return lines;
}

// What a --set of the control accepts, for the refusal of anything else: a list's entries (or a
// whole number's texts) with their positions, as an unknown preset's refusal lists the presets, or a
// number's range and unit.
std::string AcceptedValues(const HostControl& control)
{
    if (!control.entries.empty()) {
        return EntriesByPosition(control.entries);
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

std::vector<std::string>::const_iterator FindName(const std::vector<std::string>& names,
                                                  const std::string& text)
{
    const auto exact = std::find(names.begin(), names.end(), text);
    if (exact != names.end()) {
        return exact;
    }
    return std::find_if(names.begin(), names.end(),
                        [&](const std::string& name) { return EqualIgnoringCase(name, text); });
}

std::string CountOf(long long count, const std::string& noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The number an entry's text begins with: an optional sign, one or more digits, then a decimal point
// and digits if they follow ("2x" is 2, "12dB" 12, "-6dB" -6, "1.5x" 1.5, "100%" 100). False for a
// text that has no digit first once its sign is passed ("off", "EQ1", ".5x", "- 6dB").
bool EntryNumber(const std::string& text, double* value)
{
    std::size_t end = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
    const std::size_t digits = end;
    while (end < text.size() && IsDigit(text[end])) {
        ++end;
    }
    if (end == digits) {
        return false;
    }
    if (end + 1 < text.size() && text[end] == '.' && IsDigit(text[end + 1])) {
        for (++end; end < text.size() && IsDigit(text[end]); ++end) {
        }
    }
    return ParseNumber(text.substr(0, end), value);
}

// What a --set text is for a control.
struct SetReading {
    enum Kind {
        kValue,      // value is the plain value
        kNotAValue,  // no entry's text, no position, no number the control takes
        kNoPosition, // value is a whole number outside a list's positions
        kAmbiguous,  // value is a whole number that is a position, or none, and entry other's number
    } kind = kNotAValue;
    double value = 0;
    std::size_t other = 0;
};

// A whole number given for a list is a position, counted from 0; it is refused when another entry's
// text begins with that number (EntryNumber), as a user who typed "2" for "2x" meant that one.
SetReading ReadPosition(const std::vector<std::string>& entries, double number)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        double numbered = 0;
        if (double(i) != number && EntryNumber(entries[i], &numbered) && numbered == number) {
            return {SetReading::kAmbiguous, number, i};
        }
    }
    const bool inside = number >= 0 && number < double(entries.size());
    return {inside ? SetReading::kValue : SetReading::kNoPosition, number, 0};
}

// What a --set text stands for: for a list, the position a whole number gives, else the index of the
// entry of that text (an exact match first, else the first that differs from it only in case); for
// any other control a number, a fraction only for a continuous one.
SetReading ReadSetValue(const HostControl& control, const std::string& text)
{
    const auto& entries = control.entries;
    double number = 0;
    const bool isNumber = ParseNumber(text, &number);
    if (!entries.empty() && isNumber && number == std::floor(number)) {
        return ReadPosition(entries, number);
    }
    if (const auto entry = FindName(entries, text); entry != entries.end()) {
        return {SetReading::kValue, double(entry - entries.begin()), 0};
    }
    if (entries.empty() && isNumber && (control.kind == kOstrelLinear || number == std::floor(number))) {
        return {SetReading::kValue, number, 0};
    }
    return {};
}

// The refusal of a --set text that is no value of the control, saying why.
std::string SetRefusal(const HostControl& control, const std::string& name, const std::string& text,
                       const SetReading& reading)
{
    const std::string quoted = '"' + PrintableText(text) + '"';
    const std::string last = std::to_string(control.entries.size() - 1);
    if (reading.kind == SetReading::kNotAValue) {
        return quoted + " is not a value of " + name + DecimalCommaNote(text) + AcceptedValues(control);
    }
    if (reading.kind == SetReading::kNoPosition) {
        return quoted + " is not a value of " + name + ": a bare number is a position, from 0 to " + last +
               AcceptedValues(control);
    }
    const double position = reading.value;
    const std::string given = position >= 0 && position < double(control.entries.size())
                                  ? "\"" + control.entries[std::size_t(position)] + "\""
                                  : "none: the positions run from 0 to " + last;
    return quoted + " is ambiguous for " + name + ": it is position " + NumberText(position) + " (" + given +
           ") and the number of \"" + control.entries[reading.other] + "\" (position " +
           std::to_string(reading.other) + "); give the entry's text" + AcceptedValues(control);
}

// Applies every --set; false (with the message printed) for an unknown name, an unreadable value or a
// number outside the parameter's range.
bool ApplySetValues(HostInstance& instance, const HostOptions& options)
{
    for (const auto& [name, text] : options.settings) {
        const HostControl* control = instance.FindControl(name);
        if (!control) {
            Fail(kExitBadInput,
                 "unknown parameter \"" + PrintableText(name) + "\" (see ostrel-host controls)");
            return false;
        }
        const SetReading reading = ReadSetValue(*control, text);
        if (reading.kind != SetReading::kValue) {
            Fail(kExitBadInput, SetRefusal(*control, name, text, reading));
            return false;
        }
        // Entry k stands for the value min + k: a list's position, a discrete control's text.
        const double plain = control->entries.empty() ? reading.value : control->min + reading.value;
        // A value typed by hand beyond the range is a slip (1 for -1), not a wish for the nearest end.
        if (plain < control->min || plain > control->max) {
            Fail(kExitBadInput,
                 '"' + PrintableText(text) + "\" is outside the range of " + name + AcceptedValues(*control));
            return false;
        }
        if (!instance.SetPlain(control->index, plain)) {
            Fail(kExitFailure, "the plug-in refused " + name);
            return false;
        }
    }
    return true;
}

// The first n bytes of a regular file (fewer when it holds fewer); empty when it cannot be read.
std::string FileBeginning(const std::string& path, std::size_t n)
{
    int fd = -1;
    if (OutsideDocument::Open(path.c_str(), &fd) != OutsideDocument::FileStatus::kRead) {
        return {};
    }
    // A regular file gives all it holds of them in one read.
    std::string bytes(n, '\0');
    const ssize_t got = pread(fd, bytes.data(), n, 0);
    close(fd);
    bytes.resize(got > 0 ? std::size_t(got) : 0);
    return bytes;
}

// How the files of one kind of document are read whole: their largest size, how many first bytes
// tell whether a file begins as one, that test, and the words of the refusals.
struct DocumentKind {
    std::size_t maxBytes;
    std::size_t headBytes;
    bool (*beginsAsOne)(const std::string& head);
    const char* notOne; // after the path: " is not a state file"
    const char* tail;   // after every refusal: "" or "; nothing was loaded"
};

// Reads a document file of the kind whole. A file too large to be one that does not begin as one
// (a song taken for a state or a preset) is not one at all, as a small one of the wrong kind is
// called; one that does begin as one is too large. 0, or exit code 2 once the message names the path
// and what is wrong; *bytes is unchanged then.
int ReadDocumentFile(const std::string& path, const DocumentKind& kind, std::string* bytes)
{
    const OutsideDocument::FileStatus status = OutsideDocument::ReadFile(path.c_str(), kind.maxBytes, bytes);
    if (status == OutsideDocument::FileStatus::kRead) {
        return 0;
    }
    if (status == OutsideDocument::FileStatus::kTooLarge &&
        !kind.beginsAsOne(FileBeginning(path, kind.headBytes))) {
        return Fail(kExitBadInput, PrintableText(path) + kind.notOne + kind.tail);
    }
    return Fail(kExitBadInput, PrintableText(path) + " " + OutsideDocument::Describe(status) + kind.tail);
}

// A state file of this plug-in begins with the host's header holding its chunk id.
bool BeginsAsOurState(const std::string& head)
{
    if (head.size() < std::size_t(HostStateChunk::kHeaderSize)) {
        return false;
    }
    return HostInstance::ChunkIdOf(std::vector<unsigned char>(head.begin(), head.end())) ==
           HostInstance::kStateChunkId;
}

// A preset file's root element opens within its first kilobyte, after the XML declaration.
bool BeginsAsPreset(const std::string& head)
{
    return head.find("<PresetXMLTree") != std::string::npos;
}

// The host's header, the document's length, then a document of at most the outside limit.
constexpr DocumentKind kStateDocument = {
    OutsideDocument::kMaxBytes + HostStateChunk::kHeaderSize + sizeof(std::int32_t),
    std::size_t(HostStateChunk::kHeaderSize), BeginsAsOurState, " is not a state file", ""};
constexpr DocumentKind kPresetDocument = {OutsideDocument::kMaxBytes, 1024, BeginsAsPreset,
                                          " is not a preset file of this plug-in", "; nothing was loaded"};

// Selects --preset, then loads --preset-file; 0, or the exit code after the message is printed.
int ApplyPresets(HostInstance& instance, const HostOptions& options, std::string* applied)
{
    if (!options.preset.empty()) {
        const std::vector<std::string> names = instance.PresetNames();
        // Matched as a list's texts are, so that "lead vocal" is Lead Vocal.
        const auto found = FindName(names, options.preset);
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
            return Fail(kExitFailure, "the plug-in refused the preset \"" + *found + "\" (status " +
                                          std::to_string(status) + ")");
        }
        *applied = PrintableText(*found);
    }
    if (!options.presetFile.empty()) {
        const std::string& path = options.presetFile;
        // Checked here as well, so that the message can say what is wrong with the file.
        std::string text;
        if (const int code = ReadDocumentFile(path, kPresetDocument, &text)) {
            return code;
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

std::string SavedDefaultLine(const HostInstance& instance)
{
    const std::string saved = instance.SavedDefault();
    return saved.empty() ? std::string() : "starts from: the saved default " + PrintableText(saved) + "\n";
}

namespace {
// Why the path names no file of the run: it leads to a standard stream that the process was started
// without ("cannot write /dev/stdout: standard output is closed; nothing was written"), which only a
// stand-in holds; "" for any other path.
std::string ClosedStreamRefusal(const std::string& path, FileUse use)
{
    const std::string stream = ClosedStandardStreams::At(path);
    if (stream.empty()) {
        return {};
    }
    return std::string(use == FileUse::kWritten ? "cannot write " : "cannot read ") + PrintableText(path) +
           ": " + stream + " is closed; nothing was written";
}

// Why no file can be made at the target because its path could not be followed to a folder (one is
// missing or no folder, a name is too long, a folder may not be searched): "cannot write nodir/out.wav:
// No such file or directory"; "" otherwise.
std::string UnreachableMessage(const std::string& path, const OutputTarget& target)
{
    if (target.kind != OutputKind::kNew || target.folder.IsOpen()) {
        return {};
    }
    return "cannot write " + PrintableText(path) + ": " + SystemErrorText(target.error) +
           "; nothing was written";
}

} // namespace

std::string OutputRefusalMessage(const std::string& path, const OutputTarget& target)
{
    if (std::string closed = ClosedStreamRefusal(path, FileUse::kWritten); !closed.empty()) {
        return closed;
    }
    if (MayWriteOutput(target.kind)) {
        return UnreachableMessage(path, target);
    }
    // A read-only file, another user's file, a link not followed and a file without a name are what
    // they are said to be; the other refused kinds are not files.
    const bool named = target.kind == OutputKind::kReadOnly || target.kind == OutputKind::kForeignOwner ||
                       target.kind == OutputKind::kForeignLink || target.kind == OutputKind::kNameless;
    const char* what = named ? "" : ", not a file";
    return PrintableText(OutputRefusal(path, target)) + what + "; nothing was written";
}

std::string OutputRefusalMessage(const std::string& path)
{
    return OutputRefusalMessage(path, ResolveOutputPath(path));
}

namespace {
// A file read is opened by its text, as the system follows it; a path it cannot stat (one too long
// among them) cannot be opened either.
FileIdentity IdentityOfRead(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return {};
    }
    return {true, info.st_dev, info.st_ino, {}};
}

// A file written goes where its writer's walk of the path (ResolveOutputPath) reaches: what that
// target's folder holds under its name, or the folder itself and the name for a file yet to be made.
// Unknown only where no folder was reached, which OutputRefusalMessage refuses.
FileIdentity IdentityOfWritten(const OutputTarget& target)
{
    const int folder = target.folder.Get();
    struct stat info {};
    if (folder < 0) {
        return {};
    }
    if (fstatat(folder, target.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        return {true, info.st_dev, info.st_ino, {}};
    }
    if (fstat(folder, &info) != 0) {
        return {};
    }
    return {true, info.st_dev, info.st_ino, target.name};
}

// Whether two known identities are one file; an unknown one is no file to compare.
bool SameFile(const FileIdentity& a, const FileIdentity& b)
{
    return a.known && b.known && a.device == b.device && a.inode == b.inode && a.newName == b.newName;
}

// "OUT and IN name the same file (a.wav)", or with both paths where they differ.
std::string SameFileMessage(const RunFile& written, const RunFile& other)
{
    const std::string a = PrintableText(*written.path), b = PrintableText(*other.path);
    const std::string words =
        a == b ? std::string(written.word) + " and " + other.word + " name the same file (" + a + ")"
               : std::string(written.word) + " (" + a + ") and " + other.word + " (" + b +
                     ") name the same file";
    return words + "; nothing was written";
}
} // namespace

int CheckFilesOfRun(const HostOptions& options, CheckedOutputs* checked)
{
    const std::vector<RunFile> files = FilesOfRun(options);
    // Each file written is resolved once, here, and judged by that answer alone.
    std::vector<OutputTarget> targets(files.size());
    std::vector<FileIdentity> identities;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const RunFile& file = files[i];
        if (const std::string refusal = FileNameRefusal(file.word, *file.path); !refusal.empty()) {
            return Fail(kExitBadInput, refusal + "; nothing was written");
        }
        if (const std::string closed = ClosedStreamRefusal(*file.path, file.use); !closed.empty()) {
            return Fail(kExitBadInput, closed);
        }
        const bool written = file.use == FileUse::kWritten;
        if (written) {
            targets[i] = ResolveOutputPath(*file.path);
        }
        identities.push_back(written ? IdentityOfWritten(targets[i]) : IdentityOfRead(*file.path));
    }
    for (std::size_t w = 0; w < files.size(); ++w) {
        for (std::size_t o = 0; o < files.size() && files[w].use == FileUse::kWritten; ++o) {
            // Each pair of written files once; a state read and written is its update in place.
            const bool reads = files[o].use == FileUse::kRead;
            const bool skipped = o == w || (!reads && o > w) || (reads && files[w].state && files[o].state);
            if (!skipped && SameFile(identities[w], identities[o])) {
                return Fail(kExitBadInput, SameFileMessage(files[w], files[o]));
            }
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string refusal = files[i].use == FileUse::kWritten
                                        ? OutputRefusalMessage(*files[i].path, targets[i])
                                        : std::string();
        if (!refusal.empty()) {
            return Fail(kExitBadInput, refusal);
        }
    }
    for (std::size_t i = 0; i < files.size() && checked; ++i) {
        if (files[i].use == FileUse::kWritten) {
            checked->Add(*files[i].path, std::move(targets[i]));
        } else {
            checked->AddRead(files[i], identities[i]);
        }
    }
    return 0;
}

void CheckedOutputs::AddRead(const RunFile& file, const FileIdentity& identity)
{
    mRead.emplace_back(file, identity);
}

std::string CheckedOutputs::ReadFileRefusal(const char* word, const std::string& path,
                                            const OutputTarget& target) const
{
    const FileIdentity written = IdentityOfWritten(target);
    for (const auto& [file, identity] : mRead) {
        if (SameFile(written, identity)) {
            return SameFileMessage({word, &path, FileUse::kWritten, false}, file);
        }
    }
    return {};
}

void CheckedOutputs::Add(const std::string& path, OutputTarget target)
{
    mTargets.emplace_back(path, std::move(target));
}

OutputTarget CheckedOutputs::Take(const std::string& path)
{
    for (auto checked = mTargets.begin(); checked != mTargets.end(); ++checked) {
        if (checked->first == path) {
            OutputTarget target = std::move(checked->second);
            mTargets.erase(checked);
            return target;
        }
    }
    return ResolveOutputPath(path);
}

std::string FailedWriteEnd(const OutputTarget& target, const LeftBehind& left)
{
    struct stat there {};
    const bool kept = target.folder.IsOpen() &&
                      fstatat(target.folder.Get(), target.name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
    return (kept ? "; it was left as it was" : "; nothing was written") + LeftBehindText(left);
}

void WarnOfLostSetIds(const std::string& path, const LostSetIds& lost)
{
    if (lost.bits == 0) {
        return;
    }
    const bool user = lost.bits & S_ISUID, group = lost.bits & S_ISGID;
    const std::string bits = std::string(user ? "set-user-ID" : "") + (user && group ? " and " : "") +
                             (group ? "set-group-ID" : "") + (user && group ? " bits" : " bit");
    std::fprintf(stderr, "ostrel-host: warning: %s was written without its %s (%s)\n",
                 PrintableText(path).c_str(), bits.c_str(), SystemErrorText(lost.error).c_str());
}

int SaveStateFile(HostInstance& instance, const std::string& path, const OutputTarget& target)
{
    std::vector<unsigned char> chunk;
    std::string error;
    if (!instance.SaveState(&chunk, &error)) {
        return Fail(kExitFailure, error);
    }
    // Replaced whole, so that a failed write leaves an earlier state file as it was.
    LeftBehind left;
    LostSetIds lost;
    if (!PutOutputInPlace(
            path,
            [&] {
                return ReplaceFileContents(target, std::string(chunk.begin(), chunk.end()), &left, &lost);
            },
            &left)) {
        const int reason = errno;
        return Fail(kExitFailure, "cannot write " + PrintableText(path) + ": " + SystemErrorText(reason) +
                                      FailedWriteEnd(target, left));
    }
    WarnOfLostSetIds(path, lost);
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
} // namespace

int LoadStateFile(HostInstance& instance, const std::string& path)
{
    const std::string shown = PrintableText(path);
    std::string bytes;
    if (const int code = ReadDocumentFile(path, kStateDocument, &bytes)) {
        return code;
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
