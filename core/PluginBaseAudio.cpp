// Plug-in base audio path: channel connections, float/double conversion, bypass and the latency
// delay line. Everything here but ResizeBlockBuffers and UpdateLatency runs on the render thread and
// allocates nothing.
#include "core/PluginBase.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace {

constexpr std::uint32_t kFloatExponentBits = 0x7f800000u;

// Whether a sample is finite (its exponent is not all ones), in integer operations that the
// conversion loops vectorize; std::isfinite gives the same answer.
inline bool IsFiniteSample(float x)
{
    return (std::bit_cast<std::uint32_t>(x) & kFloatExponentBits) != kFloatExponentBits;
}

// The sample, or +0 when it is infinite or NaN.
inline float FiniteOrZero(float x)
{
    const std::uint32_t keep = IsFiniteSample(x) ? ~0u : 0u;
    return std::bit_cast<float>(std::bit_cast<std::uint32_t>(x) & keep);
}

// Input k to output k for k below both counts; every further output is silenced.
void PassThrough(double** inputs, int nInputs, double** outputs, int nOutputs, int frames)
{
    for (int k = 0; k < nOutputs; ++k) {
        double* out = outputs[k];
        if (!out)
            continue;
        const double* in = k < nInputs ? inputs[k] : nullptr;
        if (in)
            std::copy(in, in + frames, out);
        else
            std::fill(out, out + frames, 0.0);
    }
}

template <class Channel> void MarkConnected(PtrList<Channel>& channels, int first, int count, bool connected)
{
    const int end = std::min(first + count, channels.GetSize());
    for (int i = std::max(first, 0); i < end; ++i) {
        Channel* ch = channels.Get(i);
        ch->mConnected = connected;
        if (!connected)
            *ch->mSlot = ch->mBuffer.Get();
    }
}

template <class Channel> bool IsConnected(const PtrList<Channel>& channels, int channel)
{
    const Channel* ch = channels.Get(channel);
    return ch && ch->mConnected;
}

template <class Channel> void ResizeChannels(PtrList<Channel>& channels, int frames)
{
    for (int i = 0; i < channels.GetSize(); ++i) {
        Channel* ch = channels.Get(i);
        ch->mBuffer.Resize(frames);
        ch->mBuffer.Zero();
        // The old storage may be gone; the next import or bind re-points connected channels.
        *ch->mSlot = ch->mBuffer.Get();
    }
}

template <class Channel> void ZeroChannels(PtrList<Channel>& channels)
{
    for (int i = 0; i < channels.GetSize(); ++i)
        channels.Get(i)->mBuffer.Zero();
}

} // namespace

void PluginBase::MarkInputsConnected(int first, int count, bool connected)
{
    MarkConnected(mInChannels, first, count, connected);
}

void PluginBase::MarkOutputsConnected(int first, int count, bool connected)
{
    MarkConnected(mOutChannels, first, count, connected);
}

bool PluginBase::InputIsConnected(int channel) const
{
    return IsConnected(mInChannels, channel);
}

bool PluginBase::OutputIsConnected(int channel) const
{
    return IsConnected(mOutChannels, channel);
}

int PluginBase::ResizeBlockBuffers(int frames)
{
    frames = std::max(frames, 0);
    if (frames == mBlockSize)
        return mBlockSize;
    ResizeChannels(mInChannels, frames);
    ResizeChannels(mOutChannels, frames);
    mBlockSize = frames;
    return mBlockSize;
}

void PluginBase::ClearChannelBuffers()
{
    ZeroChannels(mInChannels);
    ZeroChannels(mOutChannels);
}

int PluginBase::ClampFrames(int frames) const
{
    return std::clamp(frames, 0, mBlockSize);
}

void PluginBase::ImportHostInputs(int first, int count, float** hostInputs, int frames)
{
    const int n = ClampFrames(frames);
    const int end = std::min(first + count, NInChannels());
    int next = 0;
    for (int i = std::max(first, 0); i < end; ++i) {
        HostInputChannel* ch = mInChannels.Get(i);
        if (!ch->mConnected)
            continue;
        const float* in = hostInputs ? hostInputs[next] : nullptr;
        ++next;
        double* buffer = ch->mBuffer.Get();
        // A sample that is not finite would poison every filter's history for good: it counts as 0.
        if (in) {
            for (int s = 0; s < n; ++s)
                buffer[s] = FiniteOrZero(in[s]);
        } else {
            std::fill(buffer, buffer + n, 0.0);
        }
        *ch->mSlot = buffer;
    }
}

void PluginBase::BindHostOutputs(int first, int count, float** hostOutputs)
{
    const int end = std::min(first + count, NOutChannels());
    int next = 0;
    for (int i = std::max(first, 0); i < end; ++i) {
        HostOutputChannel* ch = mOutChannels.Get(i);
        if (!ch->mConnected)
            continue;
        *ch->mSlot = ch->mBuffer.Get();
        ch->mHostBuffer = hostOutputs ? hostOutputs[next] : nullptr;
        ++next;
    }
}

void PluginBase::ConvertOutputs(int frames, int hostFrames)
{
    bool finite = true;
    for (int i = 0; i < NOutChannels(); ++i) {
        HostOutputChannel* ch = mOutChannels.Get(i);
        if (!ch->mConnected || !ch->mHostBuffer)
            continue;
        const double* out = *ch->mSlot;
        float* host = ch->mHostBuffer;
        if (out) {
            int finiteSamples = 0;
            for (int s = 0; s < frames; ++s) {
                const float value = static_cast<float>(out[s]);
                finiteSamples += IsFiniteSample(value);
                host[s] = value;
            }
            finite = finite && finiteSamples == frames;
        } else {
            std::fill(host, host + frames, 0.0f);
        }
        std::fill(host + frames, host + std::max(frames, hostFrames), 0.0f);
    }
    if (finite)
        return;
    // The host never hears infinity or NaN: the block goes out as silence and the processing
    // starts again from a clean history.
    for (int i = 0; i < NOutChannels(); ++i) {
        HostOutputChannel* ch = mOutChannels.Get(i);
        if (ch->mConnected && ch->mHostBuffer)
            std::fill(ch->mHostBuffer, ch->mHostBuffer + hostFrames, 0.0f);
    }
    ClearProcessingHistory();
}

void PluginBase::RenderProcessed(int frames)
{
    const int n = ClampFrames(frames);
    RunProcessBlock(n);
    ConvertOutputs(n, frames);
}

void PluginBase::RenderBypassed(int frames)
{
    const int n = ClampFrames(frames);
    RunBypassBlock(n);
    ConvertOutputs(n, frames);
}

void PluginBase::RunProcessBlock(int frames)
{
    if (Latency() != 0 && mDelayLine && !mDelayLine->Empty() && frames > 0)
        mDelayLine->Run(mInputPtrs.Get(), nullptr, frames);
    ProcessBlock(mInputPtrs.Get(), mOutputPtrs.Get(), frames);
}

void PluginBase::RunBypassBlock(int frames)
{
    if (Latency() != 0 && mDelayLine && !mDelayLine->Empty()) {
        RunLatencyDelay(*mDelayLine, mInputPtrs.Get(), mOutputPtrs.Get(), frames);
        // Outputs that have no delayed input carry silence.
        for (int k = mDelayLine->DelayedChannels(); k < NOutChannels(); ++k)
            if (mOutputPtrs[k])
                std::fill(mOutputPtrs[k], mOutputPtrs[k] + frames, 0.0);
        return;
    }
    PassThrough(mInputPtrs.Get(), NInChannels(), mOutputPtrs.Get(), NOutChannels(), frames);
}

void PluginBase::RunLatencyDelay(LatencyDelayLine& line, double** inputs, double** outputs, int frames)
{
    line.Run(inputs, outputs, frames);
}

void PluginBase::ProcessBlock(double** inputs, double** outputs, int frames)
{
    PassThrough(inputs, NInChannels(), outputs, NOutChannels(), frames);
}

void PluginBase::StoreSampleRate(double rate)
{
    if (!std::isnan(rate))
        mSampleRate = std::clamp(rate, kMinSampleRate, kMaxSampleRate);
}

void PluginBase::UpdateLatency(int samples)
{
    mLatency.store(std::max(samples, 0), std::memory_order_relaxed);
    if (mDelayLine)
        mDelayLine->SetLength(samples);
}
