// The editor's embedding: rectangle, host view, ports that open and close the window, drawing
// requests, the resize that closes the window first, and views and glue that go away.
#include <gtest/gtest.h>

#include "gui/framework/IGraphics.h"
#include "gui/mac/IGraphicsMac.h"
#include "host/rtas/PluginCustomUI.h"
#include "host/rtas/PluginDigiView.h"
#include "host/rtas/PluginGroup.h"
#include "host/rtas/PluginProcessRTAS.h"
#include "platform/bundle/HostProtocol.h"
#include "platform/rtas/ViewClassRegistry.h"
#include "platform/x11/EventLoop.h"
#include "tests/host/rtas/TestStripPlugin.h"
#include "tests/platform/x11/X11Fixture.h"

namespace {

class GuiPlugin : public TestStripPlugin {
public:
    GuiPlugin()
    {
        auto* gui = new IGraphicsMac(this, 836, 740, 60);
        ConnectGraphics(gui);
    }
    void EditorOpened() override { ++opened; }
    void RebuildEditor(int) override { ++rebuilt; }
    int opened = 0;
    int rebuilt = 0;
};

class PluginEditorTest : public X11Fixture {
protected:
    void SetUp() override
    {
        X11Fixture::SetUp();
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
        host = MakeHostWindow(836, 740);
        ASSERT_TRUE(host);
        displayName = ostrel::test::SharedXvfb().Display();
        port.display = displayName.c_str();
        port.window = host->Id();
        port.loop.context = &loop;
        port.loop.watchFd = [](void* c, int32_t fd, void (*cb)(void*), void* d) {
            return int32_t(static_cast<EventLoop*>(c)->WatchFd(fd, [cb, d] { cb(d); }));
        };
        port.loop.unwatchFd = [](void* c, int32_t id) { static_cast<EventLoop*>(c)->UnwatchFd(id); };
        port.loop.addTimer = [](void* c, int32_t us, void (*cb)(void*), void* d) {
            return int32_t(static_cast<EventLoop*>(c)->AddTimer(us, [cb, d] { cb(d); }));
        };
        port.loop.removeTimer = [](void* c, int32_t id) { static_cast<EventLoop*>(c)->RemoveTimer(id); };
        port.loop.runModal = [](void* c, int32_t (*done)(void*), void* d) {
            static_cast<EventLoop*>(c)->RunModal([done, d] { return done(d) != 0; });
        };
    }

    void TearDown() override
    {
        process.reset();
        X11Fixture::TearDown();
    }

    int messages = 0;
    std::unique_ptr<PluginProcessRTAS> process;
    GuiPlugin* plugin = nullptr;
    std::unique_ptr<X11Window> host;
    std::string displayName;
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
}

TEST_F(PluginEditorTest, APortOpensTheEditorAndAnEmptyOneClosesIt)
{
    ASSERT_EQ(process->LibraryCreateView(), 0);
    process->AttachViewPort(&port);
    IGraphics* gui = process->GetPlugInGraphics();
    EXPECT_TRUE(gui->IsWindowOpen());
    EXPECT_EQ(plugin->opened, 1);
    EXPECT_TRUE(process->EmbeddedView()->Flags() & CView::kFlagShown);
    loop.Advance(20000);
    process->AttachViewPort(nullptr);
    EXPECT_FALSE(gui->IsWindowOpen());
    EXPECT_FALSE(process->EmbeddedView()->Flags() & CView::kFlagShown);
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
    loop.Advance(100000);
}

} // namespace
