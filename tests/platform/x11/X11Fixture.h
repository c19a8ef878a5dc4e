// Window tests: a connection to the test process's own Xvfb (the test fails when it cannot start),
// a host-like top-level window at a known place, an event loop on a manual clock and synthetic input.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/x11/EventLoop.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Window.h"
#include "platform/x11/XTestInput.h"
#include "support/XvfbServer.h"

class X11Fixture : public ::testing::Test {
protected:
    static constexpr int kHostX = 100;
    static constexpr int kHostY = 80;

    void SetUp() override
    {
        auto& server = ostrel::test::SharedXvfb();
        ASSERT_TRUE(server.Running()) << "Xvfb: " << server.Error();
        connection = X11Connection::Open(server.Display().c_str());
        ASSERT_TRUE(connection) << "no connection to " << server.Display();
        // The script side has its own connection, as a host has: its round trips never pull the GUI
        // connection's events into a queue that nobody is told about.
        hostConnection = X11Connection::Open(server.Display().c_str());
        ASSERT_TRUE(hostConnection);
        input = std::make_unique<XTestInput>(*hostConnection);
        ASSERT_TRUE(input->Available());
        watch = loop.WatchFd(connection->Fd(), [this] { connection->DispatchPending(); });
    }

    void TearDown() override { loop.UnwatchFd(watch); }

    // A top-level window as a host would own it (on the GUI connection, for simplicity), mapped at (kHostX,
    // kHostY) (there is no window manager to move it).
    std::unique_ptr<X11Window> MakeHostWindow(int width, int height, X11Window::Handler handler = {})
    {
        auto window = X11Window::Create(*connection, X11Window::Form::TopLevel, 0, kHostX, kHostY, width,
                                        height, std::move(handler));
        if (window) {
            window->Map();
            Settle();
        }
        return window;
    }

    // Lets every event sent so far arrive and be handled.
    void Settle()
    {
        connection->Sync();
        connection->DispatchPending();
        loop.Settle(20);
        connection->DispatchPending();
    }

    // Steps run one per loop turn (nested modal loops included); a step answers false to be asked
    // again on the next turn (waiting for a window to appear, say).
    void Script(std::vector<std::function<bool()>> steps)
    {
        scriptSteps = std::move(steps);
        scriptStep = 0;
        loop.SetTurnHook([this] {
            if (scriptStep < scriptSteps.size() && scriptSteps[scriptStep]()) {
                ++scriptStep;
            }
        });
    }
    bool ScriptDone() const { return scriptStep == scriptSteps.size(); }

    std::vector<std::function<bool()>> scriptSteps;
    std::size_t scriptStep = 0;
    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<X11Connection> hostConnection;
    std::unique_ptr<XTestInput> input;
    EventLoop loop{EventLoop::Clock::Manual};
    int watch = -1;
};
