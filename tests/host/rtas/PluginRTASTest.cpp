// The plug-in side of the host binding: construction, attachment, host controls, gestures and
// host identity, checked against a recording process.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "gui/framework/IGraphics.h"
#include "host/rtas/PluginRTAS.h"
#include "host/rtas/ProcessInterface.h"
#include "tests/gui/framework/TestControl.h"

namespace {

// Parameter 0: enumeration 0–2; 1: double -12–12 step 0.1; 2: integer 1–5.
class Plug : public PluginRTAS {
public:
    // The defaults fit most tests: two channel layouts with at most three inputs and two outputs,
    // one preset and no latency. The base constructor has to run first, because the body defines
    // the three parameters it made.
    explicit Plug(const char* channelIO = "2-1 3-2", int nPresets = 1, int latency = 0, int kept = 3)
        : PluginRTAS(kept, 3, channelIO, nPresets, "Ostrel", "Ostrel", "Velmorande", 1, 0, 0, latency, false,
                     false, false, 1)
    {
        GetParam(0)->DefineEnum("Mode", 0, 3);
        GetParam(1)->DefineDouble("Gain", 0.0, -12.0, 12.0, 0.1, "dB");
        GetParam(2)->DefineInt("Stages", 1, 1, 5);
    }
    // The thread is stopped while this class's members still exist. Once the destructor body ends,
    // the event list is gone and a late call could no longer log into it.
    ~Plug() override { StopGraphicsThread(); }
    // Logs each run as one line such as "changed 1 gui 0 value 12". It takes the plug-in lock
    // although the GUI path may already hold it, which works only because that lock is recursive.
    void ParamChanged(int index) override
    {
        RecMutex::Guard lock(PluginLock());
        char text[64];
        std::snprintf(text, sizeof text, "changed %d gui %d value %g", index, mGuiDepth,
                      GetParam(index)->Value());
        mEvents->push_back(text);
    }
    void SetParameterFromGUI(int index, double normalized) override
    {
        // Raised around the base call, so a handler run from inside it logs depth 1 while one
        // caused by the host alone logs 0.
        ++mGuiDepth;
        PluginRTAS::SetParameterFromGUI(index, normalized);
        --mGuiDepth;
    }
    // Points at the plug-in's own list by default. A test can redirect it to the process's list,
    // which then shows the true order of events from both sides.
    std::vector<std::string>* mEvents = &mOwnEvents;
    std::vector<std::string> mOwnEvents;
    // Depth of SetParameterFromGUI calls on the stack when the handler runs.
    int mGuiDepth = 0;
};

// The process side: controls 1 … count + 1 exist; doubles travel in thousandths.
class RecordingProcess : public ProcessInterface {
public:
    explicit RecordingProcess(int controls) : mControls(controls) {}

    int SendControlValueToHost(int index, int value) override
    {
        Log("send", index, value);
        // Stored before the echo, because the plug-in reads the value back through
        // ReadControlValue while it handles the echo.
        mStored[index] = value;
        if (mEcho && mPlug) {
            mPlug->ApplyHostControlValue(index);
            // Marks the end of the nested call, so the log shows which handler calls happened
            // inside the send.
            Log("send done");
        }
        return 0;
    }
    // An invalid index reads as 0 and is no error. The map also gives 0 for a valid control that
    // was never stored.
    int ReadControlValue(int index, int* value) override
    {
        *value = IsValidControl(index) ? mStored[index] : 0;
        return 0;
    }
    int ReadControlDefault(int, int* value) override
    {
        *value = 0;
        return 0;
    }
    void AttachCustomUI(PluginCustomUI*) override {}
    int BeginControlGesture(int index) override { return Log("begin", index); }
    int EndControlGesture(int index) override { return Log("end", index); }
    void RunIdlePass() override {}
    void* GetSpareHandle() override { return nullptr; }
    int UseBundleResources() override { return 0; }
    void RestoreBundleResources(int) override {}
    // Index 1 is the master bypass and parameter p has control p + 2, so five parameters would
    // need six controls.
    bool IsValidControl(int index) override { return index >= 1 && index <= mControls; }
    int EncodeDiscreteValue(int, int value) override { return value; }
    int EncodeContinuousValue(int, double value) override
    {
        // -3.25 becomes -3250. Rounding instead of cutting keeps a product just below a whole
        // thousandth from losing one.
        return static_cast<int>(std::lround(value * 1000));
    }
    int DecodeDiscreteValue(int, int encoded) override { return encoded; }
    double DecodeContinuousValue(int, int encoded) override { return encoded / 1000.0; }
    int HostBlockSize() override { return mBlockSize; }
    int HostVersion() override
    {
        // Counted so that a test can tell a remembered version from one asked for again.
        ++mVersionQuestions;
        return 80 * 4096 + 16;
    }
    void ResizeEditor(int w, int h, int mode) override { Log("resize", w, h, mode); }
    void BumpControlChangeCounter() override { Log("bump"); }

    // Builds one line from the word and the numbers given: "send", 3 and -3250 make "send 3
    // -3250". An argument of -1 counts as absent, so a real -1 would not appear. It returns 0,
    // which lets the gesture overrides pass its result on as their status.
    int Log(const char* what, int a = -1, int b = -1, int c = -1)
    {
        std::string text = what;
        for (int v : {a, b, c})
            if (v != -1) {
                text += ' ';
                text += std::to_string(v);
            }
        mEvents.push_back(text);
        return 0;
    }

    std::vector<std::string> mEvents;
    std::map<int, int> mStored;
    int mControls;
    int mBlockSize = 512;
    int mVersionQuestions = 0;
    bool mEcho = false;
    PluginRTAS* mPlug = nullptr;
};

} // namespace

TEST(PluginRTAS, ConstructionWiresTheChannelsAndTheDelayLine)
{
    // The larger layout decides the sizes, so the delay line gets three inputs, and its length is
    // the latency of 64.
    Plug plug("2-1 3-2", 1, 64);
    EXPECT_EQ(plug.ApiId(), PluginBase::kApiRTAS);
    // This is the size before a process is attached; attaching replaces it with the host's.
    EXPECT_EQ(plug.BlockSize(), 1024);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(plug.InputIsConnected(k));
    EXPECT_TRUE(plug.OutputIsConnected(1));
    ASSERT_NE(plug.GetLatencyDelayLine(), nullptr);
    EXPECT_EQ(plug.GetLatencyDelayLine()->Length(), 64);
    EXPECT_EQ(plug.GetLatencyDelayLine()->Inputs(), 3);
    EXPECT_TRUE(plug.SideChainPresent());
    // The layout alone makes the side-chain present, but it counts as connected only once the host
    // says so.
    EXPECT_FALSE(plug.SideChainConnected());
    EXPECT_EQ(plug.HostProcess(), nullptr);

    Plug noInputs("0-2");
    EXPECT_EQ(noInputs.GetLatencyDelayLine(), nullptr);
}

TEST(PluginRTAS, AttachingSizesBuffersToTheHostAndDropsEmptySlots)
{
    for (int hostBlock : {0, 512}) {
        Plug plug("2-1 3-2", 3);
        // Only the middle one of three slots is marked as filled. After attaching it must be the
        // single slot left and move to index 0, and its name "empty 1" proves that it is the
        // former slot 1.
        plug.GetPresetSlot(1)->mInitialized = true;
        RecordingProcess process(5);
        process.mBlockSize = hostBlock;
        plug.AttachHostProcess(&process);
        EXPECT_EQ(plug.BlockSize(), hostBlock ? hostBlock : 32);
        ASSERT_EQ(plug.NPresets(), 1);
        EXPECT_STREQ(plug.GetPresetSlot(0)->mName, "empty 1");
    }
}

TEST(PluginRTAS, WithoutAProcessTheHooksSendNothingAndTheHostIsProTools10)
{
    Plug plug;
    // None of these five calls may reach for the missing process, so getting past them is the
    // whole check.
    plug.BeginParamGesture(0);
    plug.SendParamToHost(0, 0.5);
    plug.EndParamGesture(0);
    plug.SendAllParamGestures();
    plug.NotifyHostStateChanged();
    // False tells the caller that nobody was asked to resize. The same call returns true once a
    // process is attached.
    EXPECT_FALSE(plug.RequestEditorResize(10, 10, 1));
    EXPECT_EQ(plug.HostId(), 2);
    // With no process to ask, the version falls back to 10.
    EXPECT_EQ(plug.HostVersion(), 10);
    EXPECT_STREQ(plug.HostNameText().Get(), "ProTools");
    EXPECT_EQ(plug.TransportSamplePosition(), 0);
    EXPECT_EQ(plug.TransportTempo(), 0.0);
    int num = 7, den = 9;
    plug.TransportTimeSignature(&num, &den);
    EXPECT_EQ(num, 7);
    EXPECT_EQ(den, 9);
}

TEST(PluginRTAS, HostVersionComesFromTheProcessOnlyOnce)
{
    Plug plug;
    RecordingProcess process(5);
    plug.AttachHostProcess(&process);
    EXPECT_EQ(plug.HostId(), 2);
    EXPECT_EQ(plug.HostId(), 2);
    EXPECT_EQ(plug.HostVersion(), 80 * 4096 + 16);
    // Two id questions and one version question led to a single call, so the answer is kept after
    // the first.
    EXPECT_EQ(process.mVersionQuestions, 1);
}

TEST(PluginRTAS, GesturesAndValuesReachTheHostControls)
{
    Plug plug;
    RecordingProcess process(4); // control 4 (parameter 2) exists, 5 does not
    plug.AttachHostProcess(&process);
    plug.GetParam(0)->SetValue(1.7); // stepped kinds travel truncated
    plug.GetParam(1)->SetValue(-3.25);
    plug.SendAllParamGestures();
    // Each value is framed by its own begin and end before the next parameter starts. The 1.7
    // travels as 1 and the -3.25 as -3250.
    EXPECT_EQ(process.mEvents,
              (std::vector<std::string>{"begin 2", "send 2 1", "end 2", "begin 3", "send 3 -3250", "end 3",
                                        "begin 4", "send 4 1", "end 4"}));
    process.mEvents.clear();
    // From now on control 4, which belongs to parameter 2, no longer exists. Parameter 7 never had
    // a control, so both indices must be dropped before anything reaches the process.
    process.mControls = 3;
    plug.BeginParamGesture(2);
    plug.SendParamToHost(2, 0.0);
    plug.BeginParamGesture(7);
    EXPECT_TRUE(process.mEvents.empty());
    EXPECT_TRUE(plug.RequestEditorResize(418, 370, 1));
    plug.NotifyHostStateChanged();
    EXPECT_EQ(process.mEvents, (std::vector<std::string>{"resize 418 370 1", "bump"}));
}

TEST(PluginRTAS, HostControlChangesUpdateControlsClampStoreAndRunTheHandler)
{
    Plug plug;
    RecordingProcess process(5);
    plug.AttachHostProcess(&process);
    IGraphics* gui = new IGraphics(&plug, 100, 100, 60);
    plug.ConnectGraphics(gui);
    TestControl* gain = new TestControl(&plug, 1);
    gui->AddControl(gain);

    // Written straight into the store and not sent, so the process's log stays empty unless the
    // plug-in itself sends something.
    process.mStored[3] = 20000; // 20 dB, above the range
    plug.ApplyHostControlValue(3);
    // The clamp comes before everything else: 20 becomes 12, the GUI control shows the normalized
    // 1.0 for it, and the handler already sees 12.
    EXPECT_EQ(plug.GetParam(1)->Value(), 12.0);
    EXPECT_EQ(gain->GetValue(), 1.0);
    process.mStored[2] = 2;
    plug.ApplyHostControlValue(2);
    EXPECT_EQ(plug.GetParam(0)->Value(), 2.0);
    EXPECT_EQ(plug.mOwnEvents,
              (std::vector<std::string>{"changed 1 gui 0 value 12", "changed 0 gui 0 value 2"}));
    // The master bypass and indices without a parameter change nothing; nothing goes back.
    plug.ApplyHostControlValue(1);
    plug.ApplyHostControlValue(9);
    EXPECT_EQ(plug.mOwnEvents.size(), 2u);
    EXPECT_TRUE(process.mEvents.empty());
}

TEST(PluginRTAS, AHostThatEchoesEverySendNestsOnTheRecursiveLock)
{
    Plug plug;
    RecordingProcess process(5);
    process.mEcho = true;
    // The echo needs the plug-in as its target, so both settings are in place before the first
    // value is sent.
    process.mPlug = &plug;
    plug.mEvents = &process.mEvents; // one log for both sides
    plug.AttachHostProcess(&process);
    IGraphics* gui = new IGraphics(&plug, 100, 100, 60);
    plug.ConnectGraphics(gui);
    TestControl* gain = new TestControl(&plug, 1);
    gui->AddControl(gain);

    // 0.75 on the range of -12 to 12 is 0.75 * 24 - 12 = 6, which travels as 6000.
    gain->ApplyUserValue(0.75); // a drag to 6 dB
    EXPECT_EQ(plug.GetParam(1)->Value(), 6.0);
    // The echo runs the handler inside the send, itself inside the GUI path that holds the lock, and
    // before the GUI path's own handler call.
    EXPECT_EQ(process.mEvents, (std::vector<std::string>{"send 3 6000", "changed 1 gui 1 value 6",
                                                         "send done", "changed 1 gui 1 value 6"}));
}
