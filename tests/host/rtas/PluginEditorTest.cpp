// The editor's embedding: rectangle, host view, ports that open and close the window, drawing
// requests, the resize that closes the window first, and views and glue that go away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/framework/IGraphics.h"
#include "host/rtas/PluginCustomUI.h"
#include "host/rtas/PluginDigiView.h"
#include "host/rtas/PluginGroup.h"
#include "host/rtas/PluginProcessRTAS.h"
#include "platform/bundle/HostProtocol.h"
#include "platform/rtas/ViewClassRegistry.h"
#include "platform/x11/EventLoop.h"
#include "platform/x11/HostWindow.h"
#include "tests/host/rtas/EventLoopPort.h"
#include "tests/host/rtas/TestStripPlugin.h"

namespace {

// What the GUI object was asked to do with its window (and when the editor was rebuilt), and how
// often its window's timer ran; it outlives the process under test.
struct WindowLog {
    std::vector<std::string> calls;
    int ticks = 0;
};
WindowLog gLog;

// A GUI object whose window is the host window it is handed: it notes the form, display and window
// of each opening and keeps a timer on the host's loop while open, as a real window keeps its redraws.
class PortGraphics : public IGraphics {
public:
    static constexpr long kTimerUs = 10000;

    explicit PortGraphics(PluginBase* plug) : IGraphics(plug, 836, 740, 60) {}
    ~PortGraphics() override { gLog.calls.push_back(mHost ? "gone while open" : "gone"); }
    void* OpenInCarbonWindow(void* window, void*, short, short) override { return Open(window, "child"); }
    void* OpenInView(void* parentView) override { return Open(parentView, "view"); }
    void CloseEditorWindow() override
    {
        if (!mHost)
            return;
        mHost->loop->RemoveTimer(mTimer);
        mHost = nullptr;
        gLog.calls.push_back("close");
    }
    void* GetNativeView() override { return mHost; }

private:
    void* Open(void* window, const char* form)
    {
        // No closing first here: a window left open by the glue shows as two openings in a row.
        if (mHost)
            mHost->loop->RemoveTimer(mTimer);
        mHost = static_cast<HostWindow*>(window);
        gLog.calls.push_back(std::string("open ") + form + " " + mHost->display + " " +
                             std::to_string(mHost->window));
        mTimer = mHost->loop->AddTimer(kTimerUs, [] { ++gLog.ticks; });
        return mHost;
    }
    HostWindow* mHost = nullptr;
    int mTimer = 0;
};

class GuiPlugin : public TestStripPlugin {
public:
    GuiPlugin() { ConnectGraphics(new PortGraphics(this)); }
    ~GuiPlugin() override { StopGraphicsThread(); }
    void EditorOpened() override { ++opened; }
    void RebuildEditor(int) override
    {
        ++rebuilt;
        gLog.calls.push_back("rebuild");
    }
    int opened = 0;
    int rebuilt = 0;
};

class PluginEditorTest : public ::testing::Test {
protected:
    static constexpr std::uint64_t kHostWindowId = 0x2a00007;

    void SetUp() override
    {
        gLog = {};
        ViewClassRegistry::Register(PluginDigiView::kClassName, &CreatePluginDigiView);
        CEffectProcess::Environment environment;
        environment.callbacks.context = &messages;
        environment.callbacks.message = [](void* context, const void*, int32_t) {
            ++*static_cast<int*>(context);
        };
        CEffectProcess::SetNextEnvironment(environment);
        process = std::make_unique<PluginProcessRTAS>(PluginGroup::kPluginCode,
                                                      []() -> PluginRTAS* { return new GuiPlugin; });
        process->PublishHostControls();
        plugin = static_cast<GuiPlugin*>(process->GetPlugIn());
        port.display = ":77";
        port.window = kHostWindowId;
        ostrel::test::ServeFromLoop(&port, &loop);
    }

    void TearDown() override { process.reset(); }

    std::string OpenedInHostWindow() const { return "open child :77 " + std::to_string(kHostWindowId); }

    EventLoop loop{EventLoop::Clock::Manual};
    int messages = 0;
    std::unique_ptr<PluginProcessRTAS> process;
    GuiPlugin* plugin = nullptr;
    OstrelEditorPort port{};
};

TEST_F(PluginEditorTest, TheRectangleIsTheGuiSizeAndASecondViewKeepsTheGlueAndItsRectangle)
{
    HostRect rect;
    ASSERT_EQ(process->QueryEditorRect(&rect), 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.bottom, 740);
    EXPECT_EQ(rect.right, 836);
    ASSERT_EQ(process->LibraryCreateView(), 0);
    PluginCustomUI* glue = process->CustomUI();
    ASSERT_NE(glue, nullptr);
    ASSERT_NE(process->EmbeddedView(), nullptr);
    EXPECT_EQ(process->EmbeddedView()->CustomUI(), glue);
    // The GUI grows (the resize asks the host once); the next view keeps the rectangle last answered.
    process->GetPlugInGraphics()->ResizeGUI(1254, 1110, true);
    EXPECT_EQ(messages, 1);
    ASSERT_EQ(process->LibraryCreateView(), 0);
    EXPECT_EQ(process->CustomUI(), glue);
    EXPECT_EQ(process->HostView()->Rect().right, 836);
    ASSERT_EQ(process->QueryEditorRect(&rect), 0);
    EXPECT_EQ(rect.right, 1254);
    EXPECT_EQ(rect.bottom, 1110);
}

TEST_F(PluginEditorTest, EmptyPortsAndDrawsWithoutGlueDoNothing)
{
    process->AttachViewPort(nullptr);
    EXPECT_EQ(process->CustomUI(), nullptr);
    process->LibraryDrawView(HostRect());
    PluginDigiView lonely;
    lonely.OnHostDraw(HostRect());
    // A port before any view: no glue, so no window.
    process->AttachViewPort(&port);
    EXPECT_FALSE(process->GetPlugInGraphics()->IsWindowOpen());
    EXPECT_TRUE(gLog.calls.empty());
}

TEST_F(PluginEditorTest, APortOpensTheEditorAndAnEmptyOneClosesIt)
{
    ASSERT_EQ(process->LibraryCreateView(), 0);
    process->AttachViewPort(&port);
    IGraphics* gui = process->GetPlugInGraphics();
    EXPECT_TRUE(gui->IsWindowOpen());
    EXPECT_EQ(plugin->opened, 1);
    EXPECT_TRUE(process->EmbeddedView()->Flags() & CView::kFlagShown);
    // The window opens inside the port's window on the port's display, and runs on the host's loop.
    EXPECT_EQ(gLog.calls, (std::vector<std::string>{OpenedInHostWindow()}));
    loop.Advance(20000);
    EXPECT_EQ(gLog.ticks, 2);
    process->AttachViewPort(nullptr);
    EXPECT_FALSE(gui->IsWindowOpen());
    EXPECT_FALSE(process->EmbeddedView()->Flags() & CView::kFlagShown);
    EXPECT_EQ(gLog.calls, (std::vector<std::string>{OpenedInHostWindow(), "close"}));
    loop.Advance(20000);
    EXPECT_EQ(gLog.ticks, 2);
}

TEST_F(PluginEditorTest, APortWithoutAHostWindowOpensTheEditorInItsOwnWindow)
{
    ASSERT_EQ(process->LibraryCreateView(), 0);
    port.window = 0;
    process->AttachViewPort(&port);
    EXPECT_TRUE(process->GetPlugInGraphics()->IsWindowOpen());
    EXPECT_EQ(gLog.calls, (std::vector<std::string>{"open view :77 0"}));
}

TEST_F(PluginEditorTest, ASecondPortClosesTheWindowOfTheFirst)
{
    ASSERT_EQ(process->LibraryCreateView(), 0);
    process->AttachViewPort(&port);
    process->AttachViewPort(&port);
    EXPECT_TRUE(process->GetPlugInGraphics()->IsWindowOpen());
    EXPECT_EQ(gLog.calls, (std::vector<std::string>{OpenedInHostWindow(), "close", OpenedInHostWindow()}));
    EXPECT_EQ(plugin->opened, 2);
}

TEST_F(PluginEditorTest, TheResizeClosesTheWindowBeforeTheEditorIsRebuilt)
{
    ASSERT_EQ(process->LibraryCreateView(), 0);
    process->AttachViewPort(&port);
    IGraphics* gui = process->GetPlugInGraphics();
    ASSERT_TRUE(gui->IsWindowOpen());
    process->ResizeEditor(836, 740, 1);
    EXPECT_FALSE(gui->IsWindowOpen());
    EXPECT_EQ(plugin->rebuilt, 1);
    EXPECT_EQ(messages, 1);
    // The host answers with the port again, which reopens the window.
    process->AttachViewPort(&port);
    EXPECT_TRUE(gui->IsWindowOpen());
    EXPECT_EQ(gLog.calls,
              (std::vector<std::string>{OpenedInHostWindow(), "close", "rebuild", OpenedInHostWindow()}));
}

TEST_F(PluginEditorTest, AViewThatGoesTellsItsProcessAndAProcessThatGoesClosesItsWindow)
{
    ASSERT_EQ(process->LibraryCreateView(), 0);
    PluginDigiView* first = process->EmbeddedView();
    ASSERT_EQ(process->LibraryCreateView(), 0); // the library replaces (and deletes) the old view
    EXPECT_NE(process->EmbeddedView(), first);
    ASSERT_NE(process->EmbeddedView(), nullptr);
    process->AttachViewPort(&port);
    process->LibraryDrawView(HostRect());
    process.reset();
    // The window closes before the GUI object goes, and its timer with it.
    EXPECT_EQ(gLog.calls, (std::vector<std::string>{OpenedInHostWindow(), "close", "gone"}));
    const int ticks = gLog.ticks;
    loop.Advance(100000);
    EXPECT_EQ(gLog.ticks, ticks);
}

} // namespace
