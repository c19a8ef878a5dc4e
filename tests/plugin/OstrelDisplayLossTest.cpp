// An instance whose editor's X server ends while it is open: the editor's window part closes
// without the server, the host's loop is left with nothing to turn for it, and the audio goes on
// exactly as an instance's that never had an editor.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "gui/framework/IGraphics.h"
#include "host/rtas/PluginProcessRTAS.h"
#include "platform/bundle/HostProtocol.h"
#include "platform/x11/EventLoop.h"
#include "plugin/Ostrel.h"
#include "support/XvfbServer.h"
#include "tests/host/rtas/EventLoopPort.h"

namespace {

constexpr int kBlock = 256;
constexpr int kRate = 48000;
constexpr int kBlocksBefore = 40;
constexpr int kBlocksAfter = 40;
// GUI ticks between blocks, so that the open editor draws its meters meanwhile.
constexpr long kTickUs = 1000000 / 60;
// Loop turns the lost connection may take to be noticed: one is enough, the rest is room.
constexpr int kMaxTurns = 200;

// One stereo instance driven through the host's render entry; a fixed two-tone input, block by block.
struct Instance {
    Instance()
    {
        CEffectProcess::Environment environment;
        environment.sampleRate = kRate;
        environment.maxBlock = kBlock;
        CEffectProcess::SetNextEnvironment(environment);
        process = std::make_unique<PluginProcessRTAS>(MakeFourCC("VMQ7"));
        process->PublishHostControls();
        plug = static_cast<Ostrel*>(process->GetPlugIn());
    }

    void Render(int number)
    {
        std::vector<float> in[3], out[2];
        for (int c = 0; c < 3; ++c) {
            in[c].resize(kBlock);
            for (int i = 0; i < kBlock; ++i) {
                const double t = double(number * kBlock + i) / kRate;
                in[c][std::size_t(i)] = float(0.4 * std::sin(2 * std::numbers::pi * 220.0 * t) +
                                              0.2 * std::sin(2 * std::numbers::pi * (3000.0 + 500 * c) * t));
            }
        }
        for (auto& channel : out) {
            channel.assign(kBlock, 0.0f);
        }
        float* inputs[3] = {in[0].data(), in[1].data(), in[2].data()};
        float* outputs[2] = {out[0].data(), out[1].data()};
        ASSERT_EQ(process->RenderAudio(inputs, outputs, kBlock), kStatusOK);
        for (auto& channel : out) {
            heard.insert(heard.end(), channel.begin(), channel.end());
        }
    }

    std::unique_ptr<PluginProcessRTAS> process;
    Ostrel* plug = nullptr;
    std::vector<float> heard;
};

// The host's side of the editor: its loop, on a manual clock, offered through the port.
OstrelEditorPort PortOn(EventLoop* loop, const char* display)
{
    OstrelEditorPort port{};
    port.display = display;
    port.window = 0; // the editor's own top-level window
    ostrel::test::ServeFromLoop(&port, loop);
    return port;
}

TEST(OstrelDisplayLoss, TheEditorClosesWithoutItsServerAndTheAudioGoesOnAsWithoutAnEditor)
{
    auto server = std::make_unique<ostrel::test::XvfbServer>();
    ASSERT_TRUE(server->Running()) << "Xvfb: " << server->Error();
    const std::string display = server->Display();
    EventLoop loop(EventLoop::Clock::Manual);
    OstrelEditorPort port = PortOn(&loop, display.c_str());

    Instance edited;
    ASSERT_EQ(edited.process->LibraryCreateView(), 0);
    // The first opening sizes the window: it closes and asks the host, which attaches the port again.
    edited.process->AttachViewPort(&port);
    edited.process->AttachViewPort(&port);
    ASSERT_TRUE(edited.plug->GetGUI()->IsWindowOpen());
    for (int b = 0; b < kBlocksBefore; ++b) {
        edited.Render(b);
        loop.Advance(kTickUs);
        loop.Turn(0);
    }

    server.reset();
    for (int turn = 0; turn < kMaxTurns && edited.plug->GetGUI()->IsWindowOpen(); ++turn) {
        loop.Turn(50);
    }
    ASSERT_FALSE(edited.plug->GetGUI()->IsWindowOpen()) << "the editor stayed open on a lost display";
    // Nothing of the editor is watched any more: a turn finds no descriptor ready, where the
    // hung-up connection would be ready on every turn.
    EXPECT_FALSE(loop.Turn(0));
    for (int b = kBlocksBefore; b < kBlocksBefore + kBlocksAfter; ++b) {
        edited.Render(b);
        loop.Advance(kTickUs);
        loop.Turn(0);
    }
    // The host closes its view as it would at any time: nothing is left to close.
    edited.process->AttachViewPort(nullptr);

    Instance plain;
    for (int b = 0; b < kBlocksBefore + kBlocksAfter; ++b) {
        plain.Render(b);
    }
    ASSERT_EQ(edited.heard.size(), plain.heard.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < plain.heard.size(); ++i) {
        differing += edited.heard[i] != plain.heard[i];
    }
    EXPECT_EQ(differing, 0u);
    double energy = 0.0;
    for (float s : edited.heard) {
        energy += double(s) * s;
    }
    EXPECT_GT(energy, 1.0); // the strip passes the tones: the comparison is of sound, not of silence
}

} // namespace
