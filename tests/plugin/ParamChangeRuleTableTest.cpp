// Every parameter whose change-handler rule does more than store its copy, changed through the host's
// control in mid-stream: the change is heard, metered or shown where its rule says at once (the next
// block, the meters, the editor), and the instance then plays and shows as one that had the new value
// from the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/IParam.h"
#include "gui/framework/IControl.h"
#include "gui/framework/IGraphics.h"
#include "host/rtas/ProcessInterface.h"
#include "model/MeterDisplaySnapshot.h"
#include "model/ModuleId.h"
#include "model/ParamIndex.h"
#include "model/ParameterTable.h"
#include "plugin/Ostrel.h"
#include "tests/plugin/OstrelProbe.h"
#include "tests/support/StripTestSignal.h"
#include "tests/support/WorkingModuleSettings.h"

namespace {

using Row = ParameterTable::Row;

// Where a change shows.
enum Shows : unsigned { kNowhere = 0, kAudio = 1, kMeters = 2, kEditor = 4 };

// The parameters the handler only stores: the engine and the editor read their copies where they use them.
// Every other parameter's rule sets something up, and its row is checked. The table names them itself,
// as it does everything below, so that a row whose rule column slips is still checked for what it does.
constexpr int kStoredOnly[] = {kInVol_Link,    kOutVol_Link,    kInOutVol_Link,  kClip_offon,
                               kMeter_VURef,   kMeter_EBUSLRef, kMeter_EBUMLRef, kMeter_RMSRef,
                               kMeter_PeakRef, kMonitor_mode0,  kMonitor_mode1};
// The modules' solo switches: a solo is heard beside another working module, which it silences.
constexpr int kModuleSolos[] = {kFilter0_Solo, kFilter1_Solo, kComp0_Solo, kComp1_Solo,
                                kGate0_Solo,   kGate1_Solo,   kDees0_Solo, kDees1_Solo,
                                kLimit0_Solo,  kLimit1_Solo,  kSat_Solo};

bool IsIn(std::span<const int> list, int index)
{
    return std::find(list.begin(), list.end(), index) != list.end();
}

bool IsRoutingPosition(int index)
{
    return index >= kRoutingPos0 && index <= kRoutingPos12;
}

constexpr double kDerived = -1e9;
// The longest a row below takes to settle, in periods of the test signal: 10 s.
constexpr long kLongestSettlePeriods = 430;

// The parameters whose case the rows do not derive: modules working beside them, a setting of their own,
// the new value, where the change shows when not in the audio, and a longer settling.
struct Special {
    int index;
    int alsoWorking = -1; // a module (ModuleId) switched on and working
    ParamSetting also = {-1, 0};
    double newValue = kDerived;
    unsigned shows = kAudio;
    // Periods of the test signal two histories take to meet again, where longer than kSettlePeriods.
    long settlePeriods = 0;
};
const Special kSpecials[] = {
    {kOS_mode, kModSat},
    {kGUI_scale, -1, {-1, 0}, kDerived, kEditor},
    {kBypass_offon, kModComp1, {-1, 0}, kDerived, kAudio | kEditor},
    // The matcher's powers move by a decade in 0.6 s.
    {kParloud_mode, kModComp1, {kComp0_makeupgain, 6}, kDerived, kAudio, 260},
    {kTooltips_offon, -1, {-1, 0}, kDerived, kEditor},
    {kClip_ceiling, -1, {kClip_offon, 1}},
    {kMeter_DisplayMode, -1, {-1, 0}, kDerived, kEditor},
    {kMeter_mode, -1, {-1, 0}, kDerived, kMeters},
    {kEQ_DisplayMode, -1, {-1, 0}, kDerived, kEditor},
    {kModule_DisplayMode, -1, {-1, 0}, kDerived, kEditor},
    {kTheme, -1, {-1, 0}, kDerived, kEditor},
    {kEQ_Tolerances, kModEQ1},
    // The reduction average that drives the automatic release has a time constant of 0.5 s.
    {kComp0_autorelease, -1, {-1, 0}, kDerived, kAudio, kLongestSettlePeriods},
    {kComp1_autorelease, -1, {-1, 0}, kDerived, kAudio, kLongestSettlePeriods},
    // The automatic release only ever lengthens the release set.
    {kLimit0_Autorelease, -1, {kLimit0_Release, 0.1}},
    {kLimit1_Autorelease, -1, {kLimit1_Release, 0.1}},
    // A pair's link and the side-chain cuts' link only matter to a gesture: a dragged setting or cut.
    {kComp0_ModLink, -1, {-1, 0}, kDerived, kNowhere},
    {kGate0_ModLink, -1, {-1, 0}, kDerived, kNowhere},
    {kDees0_ModLink, -1, {-1, 0}, kDerived, kNowhere},
    {kLimit0_ModLink, -1, {-1, 0}, kDerived, kNowhere},
    {kComp0_SCLCHCLink, -1, {-1, 0}, kDerived, kNowhere},
    {kComp1_SCLCHCLink, -1, {-1, 0}, kDerived, kNowhere},
    {kGate0_SCLCHCLink, -1, {-1, 0}, kDerived, kNowhere},
    {kGate1_SCLCHCLink, -1, {-1, 0}, kDerived, kNowhere},
    {kDees0_SCLCHCLink, -1, {-1, 0}, kDerived, kNowhere},
    {kDees1_SCLCHCLink, -1, {-1, 0}, kDerived, kNowhere},
};

const Special* SpecialOf(int index)
{
    for (const Special& s : kSpecials) {
        if (s.index == index) {
            return &s;
        }
    }
    return nullptr;
}

// A module switched on with its kind's working settings.
void AddWorking(int module, std::vector<ParamSetting>* base)
{
    for (const ParamSetting& s : WorkingSettings(module)) {
        base->push_back({TwinParam(s.index, InstanceOf(ModuleId(module))), s.value});
    }
    base->push_back({kOnSwitches[module], 1});
}

// What the row's parameter works on: its own module working (and, for a solo, another module beside it
// that the solo silences); a routing position with the saturation working, so that the position's module
// is heard; the specials' own.
std::vector<ParamSetting> BaseOf(const Row& row)
{
    std::vector<ParamSetting> base;
    if (row.module >= 0) {
        AddWorking(row.module, &base);
    }
    if (IsIn(kModuleSolos, row.index)) {
        AddWorking(row.module == kModSat ? kModComp1 : kModSat, &base);
    }
    if (IsRoutingPosition(row.index)) {
        AddWorking(kModSat, &base);
    }
    if (const Special* s = SpecialOf(row.index)) {
        if (s->alsoWorking >= 0) {
            AddWorking(s->alsoWorking, &base);
        }
        if (s->also.index >= 0) {
            base.push_back(s->also);
        }
    }
    return base;
}

double OldValueOf(const Row& row, const std::vector<ParamSetting>& base)
{
    double value = row.defaultValue;
    for (const ParamSetting& s : base) {
        if (s.index == row.index) {
            value = s.value;
        }
    }
    return value;
}

double Thousandths(double v)
{
    return std::round(v * 1000.0) / 1000.0;
}

// The next choice of a switch or list; for a number, a step that matters on its own scale: 6 dB, an
// octave, a factor of three in the decades, else a third of the range, away from the end it would pass.
double NewValueOf(const Row& row, double old)
{
    if (const Special* s = SpecialOf(row.index); s != nullptr && s->newValue != kDerived) {
        return s->newValue;
    }
    if (IsRoutingPosition(row.index)) {
        // A position taken from the saturation goes silent; any other runs the saturation once more.
        return int(old) == kModSat ? kModInputMeter : kModSat;
    }
    if (row.kind != ParameterTable::Kind::Double) {
        return old + 1 <= row.max ? old + 1 : row.min;
    }
    const std::string unit = row.unit;
    const auto within = [&row](double up, double down) { return up <= row.max ? up : down; };
    if (unit == "dB" || unit == "db" || unit == "dBFS") {
        return within(old + 6, old - 6);
    }
    if (unit == "Hz") {
        return within(old * 2, old / 2);
    }
    if (row.shape == ParameterTable::Shape::Decade) {
        return Thousandths(within(old * 3, old / 3));
    }
    const double third = (row.max - row.min) / 3;
    return Thousandths(within(old + third, old - third));
}

// The host's side of the controls: continuous values travel in thousandths, as a host control holds
// less than a double.
class HostControls : public ProcessInterface {
public:
    static constexpr int kBlock = 1024;

    void Bind(Ostrel* plug) { mPlug = plug; }
    // The host moves the parameter's control to plain.
    void Change(int index, double plain)
    {
        const int control = index + PluginRTAS::kFirstParamControl;
        const bool continuous = mPlug->GetParam(index)->Type() == IParam::kTypeDouble;
        mValues[control] =
            continuous ? EncodeContinuousValue(control, plain) : EncodeDiscreteValue(control, int(plain));
        mPlug->ApplyHostControlValue(control);
    }

    int SendControlValueToHost(int control, int value) override
    {
        mValues[control] = value;
        return 0;
    }
    int ReadControlValue(int control, int* value) override
    {
        *value = mValues[control];
        return 0;
    }
    int ReadControlDefault(int, int* value) override
    {
        *value = 0;
        return 0;
    }
    void AttachCustomUI(PluginCustomUI*) override {}
    int BeginControlGesture(int) override { return 0; }
    int EndControlGesture(int) override { return 0; }
    void RunIdlePass() override {}
    void* GetSpareHandle() override { return nullptr; }
    int UseBundleResources() override { return 0; }
    void RestoreBundleResources(int) override {}
    bool IsValidControl(int control) override
    {
        return control >= PluginRTAS::kFirstParamControl &&
               control < PluginRTAS::kFirstParamControl + kNumParams;
    }
    int EncodeDiscreteValue(int, int value) override { return value; }
    int EncodeContinuousValue(int, double value) override { return int(std::lround(value * 1000.0)); }
    int DecodeDiscreteValue(int, int encoded) override { return encoded; }
    double DecodeContinuousValue(int, int encoded) override { return encoded / 1000.0; }
    int HostBlockSize() override { return kBlock; }
    int HostVersion() override { return 80 * 4096 + 16; }
    // As the host binding does: the editor is laid out again at its new size.
    void ResizeEditor(int, int, int mode) override { mPlug->RebuildEditor(mode); }
    void BumpControlChangeCounter() override {}

private:
    Ostrel* mPlug = nullptr;
    std::map<int, int> mValues;
};

// Three histories of one parameter: changed by the host in mid-stream, at its new value from the start,
// and left at its old value.
enum class History { kChanged, kFromStart, kUnchanged };

// The sample at which the host changes the parameter: a quarter into a period, so the next block holds
// the end of a loud stretch, a quiet one and the start of the next loud one.
constexpr long kChangeAt = 8 * StripTestSignal::kPeriod + StripTestSignal::kPeriod / 4;
// After the next block, the periods most histories take to meet again; the last one is compared.
constexpr long kSettlePeriods = 24;
// The generator that noise, fluctuation and tolerances draw from, seeded alike in every history before
// the DSP is set up and again at the change.
constexpr unsigned kSeed = 17;

struct Outcome {
    std::vector<double> nextBlock[2];
    std::vector<double> lastPeriod[2];
    MeterDisplaySnapshot metersNext, metersSettled;
    std::string editor;
};

// The test signal from its start, long enough for the change, the next block and the settling.
class Signal {
public:
    static constexpr long kLength =
        kChangeAt + HostControls::kBlock + kLongestSettlePeriods * StripTestSignal::kPeriod;
    static const std::vector<double>& Channel(int c)
    {
        static const std::vector<double> channels[3] = {StripTestSignal::Channel(0, 0, kLength),
                                                        StripTestSignal::Channel(1, 0, kLength),
                                                        StripTestSignal::Channel(2, 0, kLength)};
        return channels[c];
    }
};

// Everything set up from the values as they stand, whatever the handler did with them: the DSP at the
// factor the oversampling value selects and with no history, the volumes, the routing order, and the
// editor's display rules.
void SetUpWhole(Ostrel& plug)
{
    StripEngine& engine = OstrelProbe::Engine(plug);
    engine.SetOversamplingFactor(Ostrel::OversamplingFactorOf(int(plug.GetParam(kOS_mode)->Value())));
    plug.ReinitDSP();
    plug.ClearProcessingHistory();
    engine.UpdateVolumeGains();
    engine.SetProcessingOrder(OstrelProbe::PlugSettings(plug).routingSlots);
    plug.UpdateControlVisibility();
    plug.RefreshRoutingIndicators();
}

// What the editor shows: the window, then per control its place, visibility, value, picture and texts;
// the values and texts of the meters, which follow the audio's history rather than the settings, left out.
std::string EditorState(const Ostrel& plug)
{
    const IGraphics& gui = *plug.GetGUI();
    const EditorControlMap& map = plug.Editor().ControlMap();
    std::vector<int> meterFed = {map.ClipLed};
    for (const EditorControlMap::MeterDisplayControls& m : map.Meters) {
        meterFed.insert(meterFed.end(), {m.MeterNeedle, m.HeldNeedle, m.OverLamp, m.HeldText, m.RefText,
                                         m.ModeText, m.PeakText});
    }
    for (const EditorControlMap::ModuleControls& m : map.Modules) {
        meterFed.insert(meterFed.end(), {m.GRMeterControl, m.GRMeterControl2});
    }
    char line[512];
    std::snprintf(line, sizeof line, "window %dx%d tooltips %d mouse-over %d\n", gui.Width(), gui.Height(),
                  int(gui.TooltipsOn()), int(gui.MouseOverHandling()));
    std::string state = line;
    for (int i = 0; i < gui.NControls(); ++i) {
        const IControl* c = gui.GetControl(i);
        const IRECT& r = c->GetRECT();
        const bool fed = std::find(meterFed.begin(), meterFed.end(), i) != meterFed.end();
        const char* text = c->DisplayedText();
        std::snprintf(line, sizeof line, "%d [%d %d %d %d] hidden %d greyed %d image %d frame %d", i, r.L,
                      r.T, r.R, r.B, int(c->IsHidden()), int(c->IsGreyed()), c->DisplayedImageId(),
                      fed ? 0 : c->DisplayedFrame());
        state += line;
        if (!fed) {
            std::snprintf(line, sizeof line, " value %.9g text \"%s\"", c->GetValue(), text ? text : "");
            state += line;
        }
        state += std::string(" tooltip \"") + c->GetTooltip() + "\"\n";
    }
    return state;
}

// One plug-in on the host's controls, played from a clean start for each history: every parameter back
// at its default through the host, then the history's values, the whole set-up and the test signal. One
// object serves every row of a history, as building one per row would cost the table most of its time.
class HostedPlug {
public:
    HostedPlug()
    {
        mHost.Bind(mPlug.get());
        mPlug->AttachHostProcess(&mHost);
        mPlug->EditorOpened();
    }

    Outcome Play(const Row& row, const std::vector<ParamSetting>& base, double oldValue, double newValue,
                 long settlePeriods, History history)
    {
        for (const Row& r : ParameterTable::Rows()) {
            mHost.Change(r.index, r.defaultValue);
        }
        for (const ParamSetting& s : base) {
            mHost.Change(s.index, s.value);
        }
        mHost.Change(row.index, history == History::kFromStart ? newValue : oldValue);
        std::srand(kSeed);
        SetUpWhole(*mPlug);
        mPlug->EditorIdle();

        mAt = 0;
        Feed(kChangeAt);
        std::srand(kSeed);
        if (history == History::kChanged) {
            mHost.Change(row.index, newValue);
        }
        mPlug->EditorIdle();
        Outcome o;
        o.editor = EditorState(*mPlug);
        Feed(HostControls::kBlock, o.nextBlock);
        mPlug->ComputeMeterSnapshot(o.metersNext);
        Feed((settlePeriods - 1) * StripTestSignal::kPeriod);
        Feed(StripTestSignal::kPeriod, o.lastPeriod);
        mPlug->ComputeMeterSnapshot(o.metersSettled);
        return o;
    }

private:
    // The next count samples of the test signal through the block call in host-sized blocks; the output
    // kept when out is given.
    void Feed(long count, std::vector<double>* out = nullptr)
    {
        std::vector<double> in[3];
        std::vector<double> o[2];
        while (count > 0) {
            const int frames = int(std::min<long>(count, HostControls::kBlock));
            double* inputs[3];
            for (int c = 0; c < 3; ++c) {
                const auto from = Signal::Channel(c).begin() + mAt;
                in[c].assign(from, from + frames);
                inputs[c] = in[c].data();
            }
            o[0].assign(size_t(frames), 0.0);
            o[1].assign(size_t(frames), 0.0);
            double* outputs[2] = {o[0].data(), o[1].data()};
            mPlug->ProcessBlock(inputs, outputs, frames);
            if (out != nullptr) {
                out[0].insert(out[0].end(), o[0].begin(), o[0].end());
                out[1].insert(out[1].end(), o[1].begin(), o[1].end());
            }
            mAt += frames;
            count -= frames;
        }
    }

    HostControls mHost;
    std::unique_ptr<Ostrel> mPlug = std::make_unique<Ostrel>();
    long mAt = 0;
};

double MaxDifference(const std::vector<double> (&a)[2], const std::vector<double> (&b)[2])
{
    double d = 0.0;
    for (int c = 0; c < 2; ++c) {
        for (size_t i = 0; i < a[c].size(); ++i) {
            d = std::max(d, std::fabs(a[c][i] - b[c][i]));
        }
    }
    return d;
}

double MeterDifference(const MeterDisplaySnapshot& a, const MeterDisplaySnapshot& b)
{
    double d = 0.0;
    for (int side = 0; side < 2; ++side) {
        d = std::max({d, std::fabs(a.sides[side].needle - b.sides[side].needle),
                      std::fabs(a.sides[side].heldNeedle - b.sides[side].heldNeedle)});
    }
    return d;
}

// The first line where two editor states part, both versions; empty when they are the same.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) {
        ++at;
    }
    if (at == a.size() && at == b.size()) {
        return "";
    }
    const auto lineAround = [at](const std::string& s) {
        const size_t begin = s.rfind('\n', at == 0 ? 0 : at - 1);
        const size_t from = begin == std::string::npos ? 0 : begin + 1;
        return s.substr(from, s.find('\n', from) - from);
    };
    return lineAround(a) + "\n  instead of\n" + lineAround(b);
}

// A change that shows differs by more than this; histories that have met again by less.
constexpr double kDiffers = 1e-6;
constexpr double kMet = 1e-9;

TEST(ParamChangeRuleTable, AHostChangeShowsAtOnceAndAsTheNewValueFromTheStart)
{
    HostedPlug plugs[3];
    for (const Row& row : ParameterTable::Rows()) {
        if (IsIn(kStoredOnly, row.index)) {
            continue;
        }
        const std::vector<ParamSetting> base = BaseOf(row);
        const double oldValue = OldValueOf(row, base);
        const double newValue = NewValueOf(row, oldValue);
        const Special* special = SpecialOf(row.index);
        const unsigned shows = special != nullptr ? special->shows : kAudio;
        SCOPED_TRACE(std::string(row.id) + " from " + std::to_string(oldValue) + " to " +
                     std::to_string(newValue));
        ASSERT_NE(oldValue, newValue);
        const long settle = std::max(kSettlePeriods, special != nullptr ? special->settlePeriods : 0);
        const Outcome changed = plugs[0].Play(row, base, oldValue, newValue, settle, History::kChanged);
        const Outcome fromStart = plugs[1].Play(row, base, oldValue, newValue, settle, History::kFromStart);
        const Outcome unchanged = plugs[2].Play(row, base, oldValue, newValue, settle, History::kUnchanged);
        if (shows & kAudio) {
            EXPECT_GT(MaxDifference(changed.nextBlock, unchanged.nextBlock), kDiffers) << "not heard at once";
        }
        if (shows & kMeters) {
            EXPECT_GT(MeterDifference(changed.metersNext, unchanged.metersNext), kDiffers)
                << "not metered at once";
            EXPECT_LE(MeterDifference(changed.metersSettled, fromStart.metersSettled), kMet)
                << "metered unlike the new value from the start";
        }
        if (shows & kEditor) {
            EXPECT_TRUE(changed.editor != unchanged.editor) << "not shown at the next tick";
        }
        EXPECT_LE(MaxDifference(changed.lastPeriod, fromStart.lastPeriod), kMet)
            << "heard unlike the new value from the start";
        EXPECT_EQ(FirstDifference(changed.editor, fromStart.editor), "")
            << "shown unlike the new value from the start";
    }
}

} // namespace
