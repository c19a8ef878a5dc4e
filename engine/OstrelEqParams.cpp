// The handler's rules for the equalisers' filters and bands: set-ups, switching on by use, band solos.
#include "plugin/Ostrel.h"
#include "plugin/ParamIndex.h"

namespace {

// One filter or band of an equaliser, as offsets from the equaliser's on/off parameter: its own
// on/off, its set-up parameters, its solo (-1 none) and its place in the band records (-1 for the
// high-pass, -2 for the low-pass).
struct EqGroup {
    int on;
    int firstSetup;
    int lastSetup;
    int solo;
    int band;
};
constexpr EqGroup kEqGroups[] = {
    {3, 4, 5, -1, -1},   {6, 7, 8, -1, -2},   {9, 10, 13, 14, 0},  {15, 16, 18, 19, 1},
    {20, 21, 23, 24, 2}, {25, 26, 28, 29, 3}, {30, 31, 34, 35, 4},
};
constexpr int kEqFirst[2] = {kAllEQ0_offon, kAllEQ1_offon};

} // namespace

bool Ostrel::EqParamChanged(int index, const Gesture& g)
{
    for (int eq = 0; eq < 2; ++eq) {
        const int base = kEqFirst[eq];
        for (const EqGroup& group : kEqGroups) {
            const int offset = index - base;
            if (offset == group.on) {
                ParamMirror(index).Store(PlainValue(index));
                return true;
            }
            if (offset >= group.firstSetup && offset <= group.lastSetup) {
                EqSetupChanged(eq, group.band, base + group.on, base + group.firstSetup,
                               base + group.lastSetup, index, g);
                return true;
            }
            if (group.solo >= 0 && offset == group.solo) {
                EqBandSoloChanged(eq, base, index, base + group.on, g);
                return true;
            }
        }
    }
    return false;
}

void Ostrel::EqSetupChanged(int eq, int band, int onParam, int firstSetup, int lastSetup, int index,
                            const Gesture& g)
{
    // A preset or a linked control can move several of a band's settings before the handler runs
    // for one of them; the band is designed once from all of them.
    if (!CaptureEngineCopies(firstSetup, lastSetup)) {
        return;
    }
    if (band == -1) {
        SetupEQHighPass(eq);
    } else if (band == -2) {
        SetupEQLowPass(eq);
    } else {
        SetupEQBand(eq, band, index);
    }
    if (g.mouseDown) {
        SwitchEqOnByUse(eq, onParam);
    }
    RefreshRoutingIndicators();
}

void Ostrel::SwitchEqOnByUse(int eq, int bandOnParam)
{
    const int eqOn = kEqFirst[eq];
    if (*ParamMirror(eqOn).i == 0) {
        WriteThrough(eqOn, 1);
    }
    if (*ParamMirror(bandOnParam).i == 0) {
        WriteThrough(bandOnParam, 1);
    }
}

void Ostrel::EqBandSoloChanged(int eq, int base, int index, int bandOnParam, const Gesture& g)
{
    if (!ParamMirror(index).Store(PlainValue(index))) {
        return;
    }
    if (g.mouseDown) {
        if (!g.shift) {
            for (const EqGroup& group : kEqGroups) {
                if (group.solo >= 0 && base + group.solo != index) {
                    WriteThrough(base + group.solo, 0);
                }
            }
        }
        SwitchEqOnByUse(eq, bandOnParam);
    }
    RefreshRoutingIndicators();
}
