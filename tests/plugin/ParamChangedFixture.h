// A plug-in with a control bound to every parameter (the editor's or a test one) and a recording host, driven
// by host changes, mouse gestures and wheel turns the way the editor and the host drive the handler.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/IParam.h"
#include "gui/framework/IGraphics.h"
#include "model/ParamIndex.h"
#include "plugin/Ostrel.h"
#include "tests/gui/framework/TestControl.h"

// Records what reaches the host; with echo on, answers every sent value at once the way a host
// control change does, on the same thread and under the plug-in lock.
class HostedOstrel : public Ostrel {
public:
    void SendParamToHost(int index, double normalized) override
    {
        mSent.push_back(index);
        if (mEcho) {
            RecMutex::Guard lock(PluginLock());
            GetGUI()->UpdateParamControls(index, normalized, true);
            GetParam(index)->SetFromNormalized(normalized);
            ParamChanged(index);
        }
    }
    std::vector<int> mSent;
    bool mEcho = false;
};

class ParamChangedTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sPlug = new HostedOstrel();
        if (sPlug->GetGUI() == nullptr) {
            sPlug->ConnectGraphics(new IGraphics(sPlug, 836, 740, 60));
        }
        // Writing through reaches a parameter only through a bound control: a test control stands in
        // for each parameter the editor binds none to, so that one push reaches the host per change.
        for (int index = 0; index < kNumParams; ++index) {
            if (BoundControlOf(index) == nullptr) {
                sPlug->GetGUI()->AddControl(new TestControl(sPlug, index));
            }
        }
    }
    static void TearDownTestSuite()
    {
        delete sPlug;
        sPlug = nullptr;
    }
    void SetUp() override
    {
        Mouse(false);
        for (int index = 0; index < kNumParams; ++index) {
            Host(index, plug().GetParam(index)->Default());
        }
        plug().mSent.clear();
        plug().mEcho = false;
    }

    static HostedOstrel& plug() { return *sPlug; }
    // The first control bound to the parameter: the editor's, else the test's; null for none.
    static IControl* BoundControlOf(int index)
    {
        for (int i = 0; i < sPlug->GetGUI()->NControls(); ++i) {
            if (sPlug->GetGUI()->GetControl(i)->ParamIdx() == index) {
                return sPlug->GetGUI()->GetControl(i);
            }
        }
        return nullptr;
    }
    static IGraphics& gui() { return *sPlug->GetGUI(); }
    static double Value(int index) { return sPlug->GetParam(index)->Value(); }
    static double Copy(int index) { return sPlug->ParamMirror(index).Get(); }

    static void Mouse(bool down, IMouseMod mod = IMouseMod())
    {
        gui().mMouseIsDown = down;
        gui().mLastMouseMod = mod;
    }
    // A host control change: the controls follow, the parameter is set and the handler runs.
    static void Host(int index, double plain)
    {
        RecMutex::Guard lock(sPlug->PluginLock());
        gui().UpdateParamControls(index, plain, false);
        sPlug->GetParam(index)->SetValue(plain);
        sPlug->ParamChanged(index);
    }
    // A drag step or a choice in the editor with the given modifiers.
    static void User(int index, double plain, IMouseMod mod = IMouseMod(true))
    {
        Mouse(true, mod);
        gui().SetParamAsUser(index, plain, false);
        Mouse(false);
    }
    static void Wheel(int index, double plain)
    {
        Mouse(false, IMouseMod(false, false, false, false, false, true));
        gui().SetParamAsUser(index, plain, false);
        Mouse(false);
    }
    static void ExpectBoth(int index, double plain)
    {
        // Values set as a user pass through the normalized form.
        EXPECT_NEAR(Value(index), plain, 1e-9) << index;
        EXPECT_NEAR(Copy(index), plain, 1e-9) << index;
    }

    inline static HostedOstrel* sPlug = nullptr;
};
