// A plug-in base for tests: records what reaches the host and the change handler, and wires its
// channels the way the host binding does (delay line, all channels connected, sized buffers).
#pragma once

#include <string>
#include <vector>

#include "core/PluginBase.h"

// Turns each parameter notification into a line of text appended to one list, so a test can
// compare both what was reported and in which order. The constructor leaves the object ready to
// process blocks. Transport queries answer zero or leave their outputs untouched, and resize
// requests are refused, none of them adding a line.
class RecordingPlugin : public PluginBase {
public:
    explicit RecordingPlugin(int nParams = 4, const char* channelIO = "2-1 3-2", int latency = 0,
                             int blockSize = 256, int nPresets = 1)
        : PluginBase(nParams, channelIO, nPresets, "effect", "product", "maker", 1, 0, 0, latency, false,
                     false, false, kApiRTAS)
    {
        // A layout without inputs has nothing to delay, so it gets no delay line.
        if (NInChannels() > 0)
            AdoptLatencyDelayLine(new LatencyDelayLine(NInChannels(), NOutChannels(), latency));
        MarkInputsConnected(0, NInChannels(), true);
        MarkOutputsConnected(0, NOutChannels(), true);
        ResizeBlockBuffers(blockSize);
    }
    // Stopped here because mEvents and these overrides are already gone when the base destructor
    // runs.
    ~RecordingPlugin() override { StopGraphicsThread(); }

    void ParamChanged(int index) override
    {
        // The base handles the change first, so any event it causes is listed before this one.
        PluginBase::ParamChanged(index);
        mEvents.push_back("changed " + std::to_string(index));
    }
    void BeginParamGesture(int index) override { mEvents.push_back("begin " + std::to_string(index)); }
    void SendParamToHost(int index, double normalized) override
    {
        char text[64];
        // The value is read at the moment of sending: index 2, normalized 0.5 and a value of 10
        // give "send 2 0.500 value 10.000".
        std::snprintf(text, sizeof text, "send %d %.3f value %.3f", index, normalized,
                      GetParam(index)->Value());
        mEvents.push_back(text);
    }
    void EndParamGesture(int index) override { mEvents.push_back("end " + std::to_string(index)); }
    void SendAllParamGestures() override {}
    int TransportSamplePosition() override { return 0; }
    double TransportTempo() override { return 0.0; }
    void TransportTimeSignature(int*, int*) override {}
    void TransportInfo(ITimeInfo*) override {}
    bool RequestEditorResize(int, int, int) override { return false; }

    std::vector<std::string> mEvents;
};
