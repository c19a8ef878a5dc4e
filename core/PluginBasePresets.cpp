// The plug-in base's state document, preset slots and preset files.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/PluginBase.h"
#include "core/PresetDocument.h"
#include "core/ReplaceFile.h"

namespace {

// Builders mark the entries that no pair names with this value and then give them the current one.
constexpr double kUnsetMarker = 9.999e-8;

// Serves both as the prefix of generated names and as the text RecallPreset counts. If it changes,
// slots named with the old text no longer count towards the next number.
constexpr const char* kUserPresetName = "user preset";

// The lowest index whose parameter carries exactly this name, -1 when none does.
int FindParamByName(const PluginBase& plug, const std::string& name)
{
    // Documents identify parameters by name and not by index, so parameters can be reordered
    // without disturbing stored documents, while a renamed one no longer finds its old value.
    for (int i = 0; i < plug.NParams(); ++i)
        if (name == plug.GetParam(i)->ParamName())
            return i;
    return -1;
}

// Takes no lock itself. SerializeParams and SavePresetXMLFile hold the plug-in lock around the
// call so that the values belong to one moment.
std::vector<double> CurrentValues(const PluginBase& plug)
{
    std::vector<double> values(static_cast<size_t>(plug.NParams()));
    for (int i = 0; i < plug.NParams(); ++i)
        values[static_cast<size_t>(i)] = plug.GetParam(i)->Value();
    return values;
}

std::vector<double> DefaultValues(const PluginBase& plug)
{
    std::vector<double> values(static_cast<size_t>(plug.NParams()));
    for (int i = 0; i < plug.NParams(); ++i)
        values[static_cast<size_t>(i)] = plug.GetParam(i)->Default();
    return values;
}

// Works in two passes: mark every entry and write the pairs over the marks, then replace the marks
// left with current values. With current values 1, 2, 3 and one pair giving index 1 the value 5,
// the result is 1, 5, 3. When two pairs share an index, the later one wins.
std::vector<double> ValuesFromPairs(const PluginBase& plug, std::span<const PresetParamValue> pairs)
{
    std::vector<double> values(static_cast<size_t>(plug.NParams()), kUnsetMarker);
    // The lookup is also the range check: a null parameter skips the pair before its index is used
    // as a subscript.
    for (const PresetParamValue& pair : pairs)
        if (const IParam* param = plug.GetParam(pair.mIndex))
            values[static_cast<size_t>(pair.mIndex)] = pair.ValueForKind(param->Type());
    for (int i = 0; i < plug.NParams(); ++i)
        if (values[static_cast<size_t>(i)] == kUnsetMarker)
            values[static_cast<size_t>(i)] = plug.GetParam(i)->Value();
    return values;
}

// The document of the given values; with presetParamsOnly only the preset parameters appear.
PresetDocument MakeDocument(const PluginBase& plug, const char* vendor, const char* product,
                            const char* version, const char* presetName, std::span<const double> values,
                            bool presetParamsOnly)
{
    PresetDocument doc;
    doc.vendor = vendor;
    doc.product = product;
    doc.version = version;
    doc.presetName = presetName ? presetName : "";
    doc.params.reserve(values.size());
    // The loop runs over the parameters and not over the values, so callers must pass at least
    // NParams() values. The filter leaves out elements without shifting the rest: values[i] still
    // belongs to parameter i.
    for (int i = 0; i < plug.NParams(); ++i) {
        const IParam* param = plug.GetParam(i);
        if (!presetParamsOnly || param->IsPresetParam())
            doc.params.push_back({param->ParamName(), values[static_cast<size_t>(i)]});
    }
    return doc;
}

// Stores the document's values clamped into their parameters; runs no handler. A later element
// for the same parameter wins. Answers whether every parameter took a value from the document.
bool ApplyDocument(PluginBase& plug, const PresetDocument& doc, bool presetParamsOnly)
{
    // One flag per parameter, because counting elements would mislead when a name is repeated or
    // unknown. If a document names two of three parameters, one flag stays false and the answer is
    // false. A parameter skipped by the filter also keeps its flag false.
    std::vector<bool> given(static_cast<size_t>(plug.NParams()), false);
    for (const PresetDocument::Param& p : doc.params) {
        // An unknown name gives -1, for which the lookup is expected to answer null, so elements
        // for parameters this plug-in does not have are ignored.
        const int index = FindParamByName(plug, p.name);
        IParam* param = plug.GetParam(index);
        if (param && (!presetParamsOnly || param->IsPresetParam())) {
            param->SetClamped(p.value);
            given[static_cast<size_t>(index)] = true;
        }
    }
    return std::find(given.begin(), given.end(), false) == given.end();
}

// Plain concatenation that inserts no separator or dot: the folder must end with its separator and
// the extension must start with its dot, as in "presets/" + "lead" + ".xml".
std::string JoinPath(const StrBuf& folder, const StrBuf& fileName, const StrBuf& extension)
{
    return std::string(folder.Get()) + fileName.Get() + extension.Get();
}

} // namespace

// ---- State document

void PluginBase::SetPresetFileIdentity(const StrBuf& vendor, const StrBuf& product, const StrBuf& version)
{
    // Vendor and product are also handed to the reader of state records, so the identity has to be
    // in place before the first record is written or read, preset slots included.
    mPresetVendor = vendor;
    mPresetProduct = product;
    mPresetVersion = version;
}

// RecallPreset and ModifyCurrentPreset store live state through this virtual, so whatever an
// override adds also lands in the slots. The preset builders bypass it and store the parameter
// record alone.
bool PluginBase::WriteState(IStateChunk* chunk)
{
    return SerializeParams(chunk);
}

bool PluginBase::SerializeParams(IStateChunk* chunk)
{
    RecMutex::Guard lock(mMutex);
    return SerializeParams2XMLString(chunk);
}

bool PluginBase::SerializeParams2XMLString(IStateChunk* chunk)
{
    const IPresetSlot* working = GetPresetSlot(0);
    return SerializePresetParam2XMLString(CurrentValues(*this), chunk, working ? working->mName : "");
}

bool PluginBase::SerializePresetParam2XMLString(std::span<const double> values, IStateChunk* chunk,
                                                const char* presetName)
{
    if (!chunk || values.size() != static_cast<size_t>(NParams()))
        return false;
    const PresetDocument doc = MakeDocument(*this, mPresetVendor.Get(), mPresetProduct.Get(),
                                            mPresetVersion.Get(), presetName, values, false);
    const std::string text = doc.Print();
    // Leaves room for the four length bytes, so that the text size fits an int and the record by
    // itself stays within the 32-bit range.
    if (text.size() > static_cast<size_t>(INT32_MAX) - sizeof(std::int32_t))
        return false;
    const int length = static_cast<int>(text.size());
    const int oldSize = chunk->Size();
    // The length may already be in the chunk when the text fails to fit. Cutting back to the old
    // size removes it: a chunk of 100 bytes that grew to 104 returns to 100.
    if (!chunk->AppendInt32(length) || !chunk->AppendBytes(text.data(), length)) {
        chunk->Resize(oldSize);
        return false;
    }
    return true;
}

int PluginBase::ReadState(const IStateChunk* chunk, int start)
{
    return UnserializeParams(chunk, start, false);
}

int PluginBase::ReadStateFiltered(const IStateChunk* chunk, int start, bool presetParamsOnly)
{
    return UnserializeParams(chunk, start, presetParamsOnly);
}

int PluginBase::UnserializeParams(const IStateChunk* chunk, int start, bool presetParamsOnly)
{
    // Held across parsing, storing and the change handlers, so a render call, which needs the same
    // lock, cannot run on a half-applied state.
    RecMutex::Guard lock(mMutex);
    return UnSerializeXMLString2Params(chunk, start, presetParamsOnly);
}

int PluginBase::UnSerializeXMLString2Params(const IStateChunk* chunk, int start, bool presetParamsOnly)
{
    std::int32_t length = 0;
    if (!chunk || !chunk->ReadInt32(start, &length) || length <= 0)
        return 0;
    // Computed in 64 bits because a damaged length near the int limit would overflow the sum and
    // slip past the size check. For start 0 and length 100 the text occupies bytes 4 to 103 and
    // end is 104.
    const std::int64_t textStart = std::int64_t(start) + std::int64_t(sizeof length);
    const std::int64_t end = textStart + length;
    if (end > chunk->Size())
        return 0;
    const char* bytes = reinterpret_cast<const char*>(chunk->GetBytes()) + textStart;
    // The bytes in the chunk need not end in a zero, so they are copied into a string that does. A
    // zero inside the record ends the text early, but end still counts the full length and the
    // next record is found.
    const std::string text(bytes, strnlen(bytes, static_cast<size_t>(length)));

    PresetDocument doc;
    // Parsing fills a local document, and everything that can refuse the record comes before the
    // first change to slot or parameters.
    if (!PresetDocument::Read(text.c_str(), mPresetVendor.Get(), mPresetProduct.Get(), &doc))
        return 0;
    if (IPresetSlot* working = GetPresetSlot(0))
        working->SetName(doc.presetName.c_str());
    if (ApplyDocument(*this, doc, presetParamsOnly))
        mSavedDefaultFile.clear();
    // Starts only after all values are stored, so a handler that reads other parameters sees the
    // complete new set. It also covers parameters the document did not name.
    for (int i = 0; i < NParams(); ++i)
        ParamChanged(i);
    return static_cast<int>(end);
}

bool PluginBase::StateEquals(const unsigned char* /*data*/, int /*start*/)
{
    return false;
}

// ---- Preset slots

namespace {

// Marks the slot filled, names it and stores one record of the values. The slot keeps its old
// document when the record cannot be written.
void FillSlot(PluginBase& plug, IPresetSlot* slot, const char* name, std::span<const double> values)
{
    if (!slot)
        return;
    RecMutex::Guard lock(plug.PluginLock()); // names are read by other threads under the lock
    slot->mInitialized = true;
    slot->SetName(name);
    // Written into a fresh chunk so that the slot ends up with exactly one record at offset 0,
    // where RecallPreset reads it. The name passed is the slot's own copy, so document and slot
    // agree on a shortened name.
    IStateChunk chunk;
    if (plug.SerializePresetParam2XMLString(values, &chunk, slot->mName))
        slot->mChunk = std::move(chunk);
}

// Searches in index order, so successive builder calls fill the bank in the order they are made.
IPresetSlot* FirstUnusedSlot(const PluginBase& plug)
{
    for (int i = 0; i < plug.NPresets(); ++i)
        if (!plug.GetPresetSlot(i)->mInitialized)
            return plug.GetPresetSlot(i);
    return nullptr;
}

} // namespace

void PluginBase::MakePresetFromValues(const char* name, std::span<const double> values)
{
    // Checked up front because FillSlot marks and names the slot before the serializer would
    // refuse a list of the wrong length.
    if (values.size() == static_cast<size_t>(NParams()))
        FillSlot(*this, FirstUnusedSlot(*this), name, values);
}

void PluginBase::MakePresetFromNamedParams(const char* name, std::span<const PresetParamValue> pairs)
{
    if (IPresetSlot* slot = FirstUnusedSlot(*this))
        FillSlot(*this, slot, name, ValuesFromPairs(*this, pairs));
}

void PluginBase::AppendPresetFromNamedParams(const char* name, std::span<const PresetParamValue> pairs)
{
    // The count before the addition is the index the new slot will occupy: with five slots
    // present, it is created with 5 and found at index 5.
    auto* slot = new IPresetSlot(NPresets());
    slot->mAppendedAtRunTime = true;
    mPresets.Add(slot);
    FillSlot(*this, slot, name, ValuesFromPairs(*this, pairs));
}

void PluginBase::SetPresetFromNamedParams(int slotIndex, const char* name,
                                          std::span<const PresetParamValue> pairs)
{
    if (IPresetSlot* slot = GetPresetSlot(slotIndex))
        FillSlot(*this, slot, name, ValuesFromPairs(*this, pairs));
}

void PluginBase::FillPresetFromNamedParams(IPresetSlot* slot, const char* name,
                                           std::span<const PresetParamValue> pairs)
{
    if (slot)
        FillSlot(*this, slot, name, ValuesFromPairs(*this, pairs));
}

void PluginBase::MakePresetFromDefaults(const char* name)
{
    if (IPresetSlot* slot = FirstUnusedSlot(*this))
        FillSlot(*this, slot, name, DefaultValues(*this));
}

void PluginBase::FillPresetWithDefaults(IPresetSlot* slot, const char* name)
{
    if (slot)
        FillSlot(*this, slot, name, DefaultValues(*this));
}

bool PluginBase::RecallPreset(int index, bool presetParamsOnly)
{
    IPresetSlot* slot = GetPresetSlot(index);
    if (!slot)
        return false;
    if (slot->mInitialized) {
        // Goes through the virtual readers, so an override sees slot recalls as well as host
        // state. A refused document returns before the current index moves.
        const int read =
            presetParamsOnly ? ReadStateFiltered(&slot->mChunk, 0, true) : ReadState(&slot->mChunk, 0);
        if (read <= 0)
            return false;
    } else {
        IStateChunk chunk;
        // The state is captured before the slot is touched, so a failed write leaves the slot
        // unused.
        if (!WriteState(&chunk))
            return false;
        int count = 0;
        // Counts names that contain the text anywhere. With "user preset 1" and "user preset 2" in
        // the list, the new slot becomes "user preset 3".
        for (int i = 0; i < NPresets(); ++i)
            if (std::strstr(GetPresetSlot(i)->mName, kUserPresetName))
                ++count;
        char name[64];
        std::snprintf(name, sizeof name, "%s %d", kUserPresetName, count + 1);
        RecMutex::Guard lock(mMutex);
        slot->mInitialized = true;
        slot->SetName(name);
        slot->mChunk = std::move(chunk);
    }
    // The index is set first so that the hook can ask for the current preset, and the controls are
    // updated last so that they also show values the hook changed.
    mCurrentPresetIdx = index;
    PresetRecalled();
    PushParamsToEditor();
    return true;
}

StrBuf PluginBase::PresetName(int index)
{
    RecMutex::Guard lock(mMutex);
    const IPresetSlot* slot = GetPresetSlot(index);
    // The copy is made before the guard releases the lock, so the caller holds no pointer into a
    // name that another thread may rewrite.
    return StrBuf(slot ? slot->mName : "");
}

void PluginBase::RenamePreset(int index, const char* name)
{
    RecMutex::Guard lock(mMutex);
    if (IPresetSlot* slot = GetPresetSlot(index))
        slot->SetName(name);
}

void PluginBase::ModifyCurrentPreset(const char* name)
{
    IPresetSlot* slot = GetPresetSlot(mCurrentPresetIdx);
    if (!slot)
        return;
    IStateChunk chunk;
    if (WriteState(&chunk))
        slot->mChunk = std::move(chunk);
    if (name && *name)
        RenamePreset(mCurrentPresetIdx, name);
}

// ---- Preset files

bool PluginBase::SavePresetXMLFile(const StrBuf& vendor, const StrBuf& product, const StrBuf& version,
                                   StrBuf* folder, const StrBuf& fileName, const StrBuf& extension,
                                   StrBuf* presetName, bool presetParamsOnly, bool writeData,
                                   const StrBuf* data)
{
    if (!folder)
        return false;
    StrBuf name = presetName ? *presetName : StrBuf();
    if (name.Empty())
        name = PresetName(mCurrentPresetIdx);
    if (presetName)
        *presetName = name;
    // Extends the caller's buffer in place, even when the write later fails. A caller that saves
    // again must set the folder anew, or the file name is appended to the previous full path.
    folder->Append(fileName.Get());
    folder->Append(extension.Get());

    PresetDocument doc;
    {
        RecMutex::Guard lock(mMutex); // one consistent snapshot of the values
        doc = MakeDocument(*this, vendor.Get(), product.Get(), version.Get(), name.Get(),
                           CurrentValues(*this), presetParamsOnly);
    }
    // Set even when data is null, in which case the document is marked as having data with an
    // empty text.
    doc.hasData = writeData;
    if (writeData && data)
        doc.data = data->Get();
    // Printing and writing happen after the lock is released, so disk access does not hold up
    // rendering.
    return ReplaceFileContents(folder->Get(), doc.Print());
}

bool PluginBase::CheckPresetXMLFile(const StrBuf& /*vendor*/, const StrBuf& /*product*/,
                                    const StrBuf& /*version*/, const StrBuf& folder, const StrBuf& fileName,
                                    const StrBuf& extension)
{
    // The identity is not compared, so a file that passes here can still be refused by
    // LoadPresetXMLFile.
    return PresetDocument::IsXmlFile(JoinPath(folder, fileName, extension).c_str());
}

bool PluginBase::LoadPresetXMLFile(const StrBuf& vendor, const StrBuf& product, const StrBuf& /*version*/,
                                   const StrBuf& folder, const StrBuf& fileName, const StrBuf& extension,
                                   StrBuf* presetName, bool presetParamsOnly, bool readData, StrBuf* data)
{
    PresetDocument doc;
    if (!PresetDocument::ReadFile(JoinPath(folder, fileName, extension).c_str(), vendor.Get(), product.Get(),
                                  &doc))
        return false;
    // Without data in the file the caller's buffer keeps its earlier content, so it cannot be used
    // to tell whether data was present.
    if (readData && doc.hasData && data)
        data->Set(doc.data.c_str());
    if (presetName)
        presetName->Set(doc.presetName.c_str());
    RecMutex::Guard lock(mMutex);
    // A partial or filtered load leaves some parameters at their earlier values, so the saved
    // default still counts as in effect.
    if (ApplyDocument(*this, doc, presetParamsOnly))
        mSavedDefaultFile.clear();
    return true;
}

// Call this after loading the default file, not before: a load that covers every parameter clears
// the path.
void PluginBase::NoteSavedDefault(const std::string& path)
{
    RecMutex::Guard lock(mMutex);
    mSavedDefaultFile = path;
}

std::string PluginBase::SavedDefaultInEffect()
{
    RecMutex::Guard lock(mMutex);
    return mSavedDefaultFile;
}

bool PluginBase::LoadPresetXMLFileIntoPreset(const StrBuf& vendor, const StrBuf& product,
                                             const StrBuf& /*version*/, IPresetSlot* slot,
                                             const StrBuf& folder, const StrBuf& fileName,
                                             const StrBuf& extension, bool presetParamsOnly)
{
    PresetDocument doc;
    if (!slot || !PresetDocument::ReadFile(JoinPath(folder, fileName, extension).c_str(), vendor.Get(),
                                           product.Get(), &doc))
        return false;
    // Starts from the defaults and lays the file over them. With defaults 0, 1, 0.5 and a file
    // naming only the second parameter as 7, the slot stores 0, 7, 0.5.
    std::vector<double> values = DefaultValues(*this);
    for (const PresetDocument::Param& p : doc.params) {
        const int index = FindParamByName(*this, p.name);
        if (index >= 0 && (!presetParamsOnly || GetParam(index)->IsPresetParam()))
            values[static_cast<size_t>(index)] = p.value;
    }
    // Name and record are built in a temporary slot, so a failed serialization leaves the target
    // as it was. The lock is then needed only for the short handover.
    IPresetSlot staged;
    staged.SetName(doc.presetName.c_str());
    if (!SerializePresetParam2XMLString(values, &staged.mChunk, staged.mName))
        return false;
    RecMutex::Guard lock(mMutex);
    slot->mInitialized = true;
    std::memcpy(slot->mName, staged.mName, sizeof slot->mName);
    slot->mChunk = std::move(staged.mChunk);
    return true;
}
