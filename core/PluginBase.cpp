// Plug-in base: construction and teardown, host and API identity, and the parameter value paths.
#include "core/PluginBase.h"

#include <cstdio>
#include <cstring>

#include "core/IEditorLink.h"
#include "core/TraceCall.h"

namespace {

// Substrings searched in the lower-case host name, in this order; the first found decides.
struct HostMatch {
    const char* substring;
    int id;
};
// Entries must be lower case, and a longer name that contains a shorter one must come first:
// "liveprofessor" stands before "live", or it would yield 9 instead of 45.
constexpr HostMatch kHostMatches[] = {
    {"cubase", 3},
    {"reaper", 1},
    {"nuendo", 4},
    {"cakewalk", 5},
    {"samplitude", 8},
    {"fruity", 7},
    {"liveprofessor", 45},
    {"live", 9},
    {"melodyne", 12},
    {"vstmanlib", 13},
    {"aulab", 14},
    {"garageband", 22},
    {"forte", 15},
    {"chainer", 16},
    {"audition", 17},
    {"gold", 17},
    {"orion", 18},
    {"sawstudio", 20},
    {"logic", 21},
    {"digital", 23},
    {"audiomulch", 25},
    {"presonus", 26},
    {"vst3plugintesthost", 27},
    {"protools", 2},
    {"ardour", 28},
    {"standalone", 24},
    {"wavelab", 29},
    {"reason", 30},
    {"gwvst", 31},
    {"waveform", 32},
    {"bitwig studio", 33},
    {"vegas", 6},
    {"audacity", 34},
    {"acoustica", 35},
    {"plugindoctor", 36},
    {"izotope rx", 37},
    {"savihost", 38},
    {"blue cat's vst host", 39},
    {"sadie", 40},
    {"spectralayers", 41},
    {"vsthost", 42},
    {"vst plugin analyser", 43},
    {"wavosaur", 44},
};

// Display names by host id; ids without an entry (0, 6, 10, 11, 19) are "Unknown".
struct HostName {
    int id;
    const char* name;
};
constexpr HostName kHostNames[] = {
    {1, "Reaper"},
    {2, "ProTools"},
    {3, "Cubase"},
    {4, "Nuendo"},
    {5, "Sonar"},
    {7, "FLStudio"},
    {8, "Samplitude"},
    {9, "Live"},
    {12, "Melodyne"},
    {13, "VSTScanner"},
    {14, "AULab"},
    {15, "Forte"},
    {16, "Chainer"},
    {17, "Audition"},
    {18, "Orion"},
    {20, "SAWStudio"},
    {21, "Logic"},
    {22, "GarageBand"},
    {23, "DigitalPerformer"},
    {24, "Standalone"},
    {25, "AudioMulch"},
    {26, "StudioOne"},
    {27, "VST3PluginTestHost"},
    {28, "Ardour"},
    {29, "WaveLab"},
    {30, "Reason"},
    {31, "GoldWave"},
    {32, "Waveform"},
    {33, "Bitwig"},
    {34, "Audacity"},
    {35, "Acoustica"},
    {36, "PluginDoctor"},
    {37, "iZotope RX Audio Editor"},
    {38, "SAVIHost"},
    {39, "Blue Cat's VST Host"},
    {40, "Sadie"},
    {41, "SpectraLayers"},
    {42, "VSTHost"},
    {43, "VST Plugin Analyser"},
    {44, "Wavosaur"},
    {45, "LiveProfessor"},
};

// Indexed directly by the API id, so the order matters: 0 is VST2 and 5 is App.
constexpr const char* kApiNames[] = {"VST2", "VST3", "AU", "RTAS", "AAX", "App"};

// Host names are compared in a 256-byte buffer; longer names are cut.
constexpr int kHostNameBuffer = 256;

// ASCII A-Z become a-z; every other byte stays.
void LowerCaseCopy(const char* in, char* out, int outSize)
{
    int i = 0;
    for (; in && in[i] && i < outSize - 1; ++i) {
        const char c = in[i];
        out[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    out[i] = '\0';
}

// Largest input and output counts over the blank-separated "%d-%d" entries.
void ReadChannelIO(const char* text, int* inputs, int* outputs)
{
    *inputs = 0;
    *outputs = 0;
    // Each pass reads the entry at p and then moves past the next blank. The two maxima are taken
    // separately, so "1-2 2-1" gives 2 inputs and 2 outputs.
    for (const char* p = text; p;) {
        int in = 0, out = 0;
        // A half-read entry such as "3-x" has already written in, so both counts are reset and the
        // entry adds nothing.
        if (std::sscanf(p, "%d-%d", &in, &out) != 2)
            in = out = 0;
        if (in > *inputs)
            *inputs = in;
        if (out > *outputs)
            *outputs = out;
        p = std::strchr(p, ' ');
        if (p)
            ++p;
    }
}

} // namespace

PluginBase::PluginBase(int nParams, const char* channelIOStr, int nPresets, const char*, const char*,
                       const char*, int, int, int, int latency, bool, bool, bool, int apiId)
    : mApiId(apiId), mLatency(latency)
{
    // The parameters start without a kind, so the first Define call on each one sets it. The list
    // owns them until the destructor.
    for (int i = 0; i < nParams; ++i)
        mParams.Add(new IParam());
    for (int i = 0; i < nPresets; ++i)
        mPresets.Add(new IPresetSlot(i));

    int inputs = 0, outputs = 0;
    ReadChannelIO(channelIOStr, &inputs, &outputs);
    // The pointer arrays never change size after this, so the slots stay valid.
    mInputPtrs.Resize(inputs);
    mOutputPtrs.Resize(outputs);
    for (int i = 0; i < inputs; ++i) {
        HostInputChannel* ch = new HostInputChannel();
        ch->mSlot = &mInputPtrs[i];
        mInChannels.Add(ch);
    }
    for (int i = 0; i < outputs; ++i) {
        HostOutputChannel* ch = new HostOutputChannel();
        ch->mSlot = &mOutputPtrs[i];
        mOutChannels.Add(ch);
    }
    TraceCall("PluginBase", __LINE__, "%s", channelIOStr ? channelIOStr : "");
}

PluginBase::~PluginBase()
{
    // The editor goes before the parameters because drawing reads their values without the lock.
    delete mEditor; // stops and joins the background thread first
    mEditor = nullptr;
    mGraphics = nullptr;
    mParams.DeleteAll();
    mPresets.DeleteAll();
    mInChannels.DeleteAll();
    mOutChannels.DeleteAll();
    delete mDelayLine;
    mDelayLine = nullptr;
}

void PluginBase::StopGraphicsThread()
{
    if (mEditor)
        mEditor->StopIdleThread();
}

void PluginBase::AdoptLatencyDelayLine(LatencyDelayLine* line)
{
    // Adopting the same line again would otherwise delete it and keep a dangling pointer. A null
    // line is accepted and leaves the plug-in without one; any other line is owned from here on.
    if (line == mDelayLine)
        return;
    delete mDelayLine;
    mDelayLine = line;
}

void PluginBase::ResetProcessing()
{
    RecMutex::Guard lock(mMutex);
}

void PluginBase::ParamChanged(int)
{
    // SetParameterFromGUI calls this while holding the same mutex, so the mutex has to be
    // recursive.
    RecMutex::Guard lock(mMutex);
}

void PluginBase::DropUnusedPresets()
{
    // Walking from the end keeps the indexes still to be visited valid when a slot is removed.
    for (int i = mPresets.GetSize() - 1; i >= 0; --i)
        if (!mPresets.Get(i)->mInitialized)
            mPresets.Delete(i);
}

// ---- Identity

void PluginBase::SetHost(const char* hostName, int hostVersion)
{
    mHostId = HostIdFromName(hostName);
    mHostVersion = hostVersion;
}

int PluginBase::HostIdFromName(const char* hostName)
{
    char lower[kHostNameBuffer];
    LowerCaseCopy(hostName, lower, kHostNameBuffer);
    // A null, empty or unknown name matches nothing and gives 0, which HostDisplayName shows as
    // "Unknown".
    for (const HostMatch& match : kHostMatches)
        if (std::strstr(lower, match.substring))
            return match.id;
    return 0;
}

void PluginBase::HostDisplayName(int hostId, char* out, size_t outSize)
{
    if (!out || outSize == 0)
        return;
    const char* name = "Unknown";
    // The loop runs to the end, so ids must stay unique in the table; with a repeated id the last
    // entry would win.
    for (const HostName& entry : kHostNames)
        if (entry.id == hostId)
            name = entry.name;
    std::snprintf(out, outSize, "%s", name);
}

StrBuf PluginBase::HostNameText()
{
    char name[kHostNameBuffer];
    HostDisplayName(HostId(), name, sizeof name);
    return StrBuf(name);
}

const char* PluginBase::ApiNameText() const
{
    const int id = ApiId();
    return id >= 0 && id < static_cast<int>(sizeof kApiNames / sizeof kApiNames[0]) ? kApiNames[id] : "";
}

// ---- Value paths

void PluginBase::SetParameterFromGUI(int index, double normalized)
{
    TraceCall("SetParameterFromGUI", __LINE__, "%d:%f", index, normalized);
    IParam* param = GetParam(index);
    // NaN is the only value that differs from itself. Leaving here keeps it from the parameter,
    // the host and ParamChanged alike.
    if (!param || normalized != normalized)
        return;
    // One lock covers the store, the message to the host and ParamChanged, so no other holder of
    // the mutex sees only part of the change.
    RecMutex::Guard lock(mMutex);
    param->SetFromNormalized(normalized);
    // The host gets the control's own position, not the rounded one: 0.5 on a four-entry
    // enumeration stores 2, yet 0.5 is sent.
    SendParamToHost(index, normalized);
    ParamChanged(index);
}

void PluginBase::SendAllParamsToHost()
{
    RecMutex::Guard lock(mMutex);
    for (int i = 0; i < NParams(); ++i)
        SendParamToHost(i, GetParam(i)->CurrentNormalized());
}

void PluginBase::PushParamsToEditor()
{
    if (!mEditor)
        return;
    // Plain values go out here, so the flag is false; ConnectGraphics sends normalized positions
    // with true.
    for (int i = 0; i < NParams(); ++i)
        mEditor->UpdateParamControls(i, GetParam(i)->Value(), false);
}

void PluginBase::ConnectGraphics(IEditorLink* graphics)
{
    if (!graphics)
        return;
    RecMutex::Guard lock(mMutex);
    // The surfaces and the control positions are set up before mEditor points to the new editor.
    graphics->CreateDrawSurfaces();
    for (int i = 0; i < NParams(); ++i)
        graphics->UpdateParamControls(i, GetParam(i)->CurrentNormalized(), true);
    // Reconnecting the current editor must not delete it; a different one replaces and frees the
    // old, since the base owns its editor.
    if (mEditor != graphics)
        delete mEditor;
    mEditor = graphics;
    mGraphics = graphics->Graphics();
}
