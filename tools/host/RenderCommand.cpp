// The render command in its stages: open the files, prepare the instance, prime it, stream the
// blocks through it, store its state, report.
#include "tools/host/RenderCommand.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/PrintableText.h"
#include "platform/rtas/LocaleFreeNumber.h"
#include "tools/host/AudioFileWriter.h"
#include "tools/host/HostSettings.h"
#include "tools/host/HostSignals.h"
#include "tools/host/ReadingWarnings.h"
#include "tools/reader/AudioFile.h"

namespace {

constexpr double kBuiltInSeconds = 4.0;
// Files longer than this many seconds report their progress.
constexpr double kProgressSeconds = 10.0;
// The plug-in's channel records: the main inputs and the side-chain, and its outputs.
constexpr int kInputRecords = 3;
constexpr int kOutputRecords = 2;

// The built-in signal, one frame after the other: a slow sine sweep on the left, a decaying pluck
// train on the right.
class BuiltInSignal {
public:
    BuiltInSignal(int rate, int channels) : mRate(rate), mChannels(channels) {}
    std::int64_t Frames() const { return std::int64_t(kBuiltInSeconds * mRate); }
    // Up to frames interleaved frames; answers how many (0 at the end).
    int Read(float* interleaved, int frames)
    {
        const int n = int(std::min<std::int64_t>(frames, Frames() - mNext));
        for (int i = 0; i < n; ++i, ++mNext) {
            const double t = double(mNext) / mRate;
            const double frequency = 60.0 * std::pow(200.0, t / kBuiltInSeconds);
            mPhase += 2.0 * M_PI * frequency / mRate;
            const double beat = std::fmod(t, 0.25);
            const double pluck = std::exp(-beat * 18.0) * std::sin(2.0 * M_PI * 220.0 * t);
            interleaved[i * mChannels] = float(0.5 * std::sin(mPhase));
            if (mChannels > 1) {
                interleaved[i * mChannels + 1] = float(0.7 * pluck);
            }
        }
        return n;
    }

private:
    int mRate, mChannels;
    std::int64_t mNext = 0;
    double mPhase = 0;
};

// Peak and RMS of everything measured so far.
struct Level {
    double peak = 0;
    double sum = 0;
    std::int64_t count = 0;

    void Add(const float* samples, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i) {
            peak = std::fmax(peak, std::fabs(double(samples[i])));
            sum += double(samples[i]) * double(samples[i]);
        }
        count += std::int64_t(n);
    }
    double Rms() const { return count ? std::sqrt(sum / double(count)) : 0.0; }
};

std::string Dbfs(double gain)
{
    return gain > 0 ? LocaleFreeNumber(20.0 * std::log10(gain), 2) + " dBFS" : "-inf dBFS";
}

// The lead-in of silence before the input: the latency rounded up to whole quanta, one at the least.
// The quantum is the default block, so a render at that block primes as it always did.
constexpr std::int64_t kPrimeQuantum = 512;

std::int64_t PrimeFrames(int latency)
{
    return std::max<std::int64_t>(1, (std::int64_t(latency) + kPrimeQuantum - 1) / kPrimeQuantum) *
           kPrimeQuantum;
}

// The display name's ending of the controls that switch a module to the external side-chain.
constexpr const char* kSideChainModeSuffix = " SC Mode In/Ext";

// The blocks of one render: planar buffers for the plug-in, interleaved ones for the files.
struct RenderBuffers {
    RenderBuffers(int channels, int block, int sideChainChannels)
        : planarIn(std::size_t(block) * kInputRecords, 0.0f), planarOut(std::size_t(block) * kOutputRecords),
          fileIn(std::size_t(block) * std::size_t(channels)),
          fileOut(std::size_t(block) * std::size_t(channels)),
          sideChain(std::size_t(block) * std::size_t(sideChainChannels))
    {
        for (int c = 0; c < kInputRecords; ++c) {
            in[c] = planarIn.data() + std::size_t(c) * std::size_t(block);
        }
        for (int c = 0; c < kOutputRecords; ++c) {
            out[c] = planarOut.data() + std::size_t(c) * std::size_t(block);
        }
    }
    std::vector<float> planarIn, planarOut, fileIn, fileOut, sideChain;
    float* in[kInputRecords] = {};
    float* out[kOutputRecords] = {};
};

// One render, stage by stage. Each stage answers 0, or the exit code once the message is printed.
class RenderJob {
public:
    RenderJob(const HostBundle& bundle, const HostOptions& options, CheckedOutputs& checked)
        : mOptions(options), mChecked(checked), mInstance(bundle)
    {
    }

    // The input (or the built-in signal) and the side-chain: rate, channels and length. The run's
    // files have been checked as a whole before (CheckFilesOfRun), and the output's name.
    int OpenSources();
    // The instance of the type with the input's channels at its rate, in the settings order, then
    // the host's bypass and side-chain connection (with a warning when no module listens to it).
    int PrepareInstance(const HostBundle& bundle);
    // Silence for PrimeFrames(latency) frames, in blocks no longer than the block's size; the latency
    // holds from then on. A freshly built instance's oversampling filters throw away their first
    // filtered samples, and with them the leading part of their answer to the first few dozen frames
    // they are fed: a lead-in of silence at least as long as the latency keeps that loss to silence.
    // Its length is the same at every block size, so the input meets an instance in the same state
    // (a gate's hold and release, a matcher's powers) whatever the block size.
    int Prime();
    // The input, then silence until the latency's worth of tail has come out, into the output file;
    // the first latency frames of the output are dropped.
    int Stream();
    int SaveState();
    void Report() const;

private:
    int ReadInput(int frames);
    // Fills the plug-in's input records for a block of n frames of which got came from the input.
    void FillBlock(int n, int got, int want);
    // Writes the part of the rendered block that belongs to the input's frames; false on failure.
    bool WriteAligned(int n, std::string* error);
    // Whether any module that can take the external side-chain is set to.
    bool SideChainHeard() const;
    void ShowProgress();
    // Ends the progress line, so that what follows starts a line of its own.
    void EndProgress();
    // Fail, after the progress line.
    int Stop(int code, const std::string& message);
    // What the output holds that the user may not expect: an input cut short or empty, clipped samples,
    // set-ID bits of the file replaced that it could not keep.
    void WarnOfOutput() const;

    const HostOptions& mOptions;
    CheckedOutputs& mChecked; // the outputs' targets, as the check of the run's files resolved them
    HostInstance mInstance;
    AudioFile mInput, mSideChain;
    std::optional<BuiltInSignal> mBuiltIn;
    std::optional<RenderBuffers> mBuffers;
    AudioFileWriter mWriter;
    std::string mPreset, mTypeName;
    std::string mStartsFrom; // the line naming the saved default the settings started from, "" for none
    int mRate = 0, mChannels = 0, mLatency = 0;
    std::uint64_t mDeclared = 0; // the frames the input's header says it holds: any number
    std::int64_t mInputEnd = 0;  // the frames it holds: the library's count, then the frames read
    std::int64_t mLength = 0;    // the library's count, at most AudioFile::kMaxFrames
    std::int64_t mFed = 0, mWritten = 0;
    // The progress goes to a terminal only, where a line rewritten in place is read as one.
    const bool mShowProgress = isatty(STDERR_FILENO) == 1;
    int mLastPercent = -1;
    bool mBypassed = false; // by --bypass or the host's control set to on
    double mRenderSeconds = 0;
    Level mInLevel, mOutLevel;
};

int RenderJob::OpenSources()
{
    std::string error;
    const bool fromFile = !mOptions.testSignal;
    int inputChannels = mOptions.type == "mono" ? 1 : 2;
    mRate = mOptions.rate ? mOptions.rate : kDefaultRate;
    if (fromFile) {
        if (!mInput.Open(mOptions.files[0], &error)) {
            return Fail(kExitBadInput, error);
        }
        if (mOptions.rate && mOptions.rate != mInput.SampleRate()) {
            return Fail(kExitBadInput, "--rate " + std::to_string(mOptions.rate) +
                                           " differs from the input's " +
                                           std::to_string(mInput.SampleRate()) + " Hz");
        }
        mRate = mInput.SampleRate();
        inputChannels = mInput.Channels();
        mLength = mInput.Frames();
        mDeclared = mInput.DeclaredFrames();
    } else if (!CheckRenderRate(mRate, "--rate", &error)) {
        return Fail(kExitBadInput, error);
    } else {
        mBuiltIn.emplace(mRate, inputChannels);
        mLength = mBuiltIn->Frames();
        mDeclared = std::uint64_t(mLength);
    }
    mInputEnd = mLength;
    mChannels = mOptions.type.empty() ? inputChannels : (mOptions.type == "mono" ? 1 : 2);
    if (inputChannels != mChannels || mChannels < 1 || mChannels > 2) {
        return Fail(kExitBadInput, "the input has " + CountOf(inputChannels, "channel") + "; the " +
                                       (mOptions.type.empty() ? "plug-in" : mOptions.type) + " type takes " +
                                       std::to_string(std::min(mChannels, 2)));
    }
    if (mOptions.sideChain.empty()) {
        return 0;
    }
    if (!mSideChain.Open(mOptions.sideChain, &error)) {
        return Fail(kExitBadInput, error);
    }
    if (mSideChain.SampleRate() != mRate) {
        return Fail(kExitBadInput, "the side-chain's rate, " + std::to_string(mSideChain.SampleRate()) +
                                       " Hz, differs from the input's, " + std::to_string(mRate) + " Hz");
    }
    return 0;
}

int RenderJob::PrepareInstance(const HostBundle& bundle)
{
    if (const int code = ::PrepareInstance(bundle, mOptions, mChannels, mRate, &mInstance, &mPreset)) {
        return code;
    }
    TypeFor(bundle, mChannels, &mTypeName);
    mStartsFrom = SavedDefaultLine(mInstance);
    if (mOptions.bypass) {
        mInstance.SetPlain(kMasterBypassControl, 1.0);
    }
    std::int32_t value = 0;
    double plain = 0;
    std::string text;
    mBypassed = mInstance.Get(kMasterBypassControl, &value, &plain, &text) && plain != 0;
    if (!mOptions.sideChain.empty()) {
        mInstance.SetSideChain(true);
        if (!SideChainHeard()) {
            std::fprintf(stderr,
                         "ostrel-host: warning: no module listens to the side-chain %s (none has its SC Mode "
                         "In/Ext set to external); it changes nothing\n",
                         PrintableText(mOptions.sideChain).c_str());
        }
    }
    mBuffers.emplace(mChannels, mOptions.block, mOptions.sideChain.empty() ? 0 : mSideChain.Channels());
    return 0;
}

int RenderJob::Prime()
{
    // The instance reports its latency once it has rendered: the first piece is as long as the
    // shortest lead-in, and the lead-in's length is settled after it.
    std::int64_t primed = 0;
    do {
        const int n = int(std::min<std::int64_t>(mOptions.block, PrimeFrames(mLatency) - primed));
        if (!mInstance.Render(mBuffers->in, mBuffers->out, n)) {
            return Fail(kExitFailure, "the plug-in refused to render");
        }
        primed += n;
        mLatency = mInstance.Latency();
    } while (primed < PrimeFrames(mLatency));
    return 0;
}

int RenderJob::ReadInput(int frames)
{
    if (frames <= 0) {
        return 0;
    }
    float* into = mBuffers->fileIn.data();
    return mBuiltIn ? mBuiltIn->Read(into, frames) : mInput.Read(into, frames);
}

void RenderJob::FillBlock(int n, int got, int want)
{
    RenderBuffers& b = *mBuffers;
    mInLevel.Add(b.fileIn.data(), std::size_t(got) * std::size_t(mChannels));
    for (int c = 0; c < mChannels; ++c) {
        for (int s = 0; s < n; ++s) {
            b.in[c][s] = s < got ? b.fileIn[std::size_t(s * mChannels + c)] : 0.0f;
        }
    }
    if (mOptions.sideChain.empty()) {
        return;
    }
    const int keyChannels = mSideChain.Channels();
    const int keyGot = want > 0 ? mSideChain.Read(b.sideChain.data(), want) : 0;
    for (int s = 0; s < n; ++s) {
        b.in[mChannels][s] = s < keyGot ? b.sideChain[std::size_t(s) * std::size_t(keyChannels)] : 0.0f;
    }
}

bool RenderJob::WriteAligned(int n, std::string* error)
{
    // Output frame mFed + s is input frame mFed + s - latency.
    const int first = int(std::clamp<std::int64_t>(mLatency - mFed, 0, n));
    const int last = int(std::clamp<std::int64_t>(mInputEnd + mLatency - mFed, 0, n));
    if (last <= first) {
        return true;
    }
    RenderBuffers& b = *mBuffers;
    for (int s = first; s < last; ++s) {
        for (int c = 0; c < mChannels; ++c) {
            b.fileOut[std::size_t((s - first) * mChannels + c)] = b.out[c][s];
        }
    }
    mOutLevel.Add(b.fileOut.data(), std::size_t(last - first) * std::size_t(mChannels));
    if (!mWriter.Write(b.fileOut.data(), last - first, error)) {
        return false;
    }
    mWritten += last - first;
    return true;
}

bool RenderJob::SideChainHeard() const
{
    const std::string suffix = kSideChainModeSuffix;
    for (const HostControl& control : mInstance.Controls()) {
        std::int32_t value = 0;
        double plain = 0;
        std::string text;
        if (control.display.size() > suffix.size() &&
            control.display.compare(control.display.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            mInstance.Get(control.index, &value, &plain, &text) && plain != 0) {
            return true;
        }
    }
    return false;
}

void RenderJob::ShowProgress()
{
    // On a terminal only, for a file long enough to wait for whose length is known.
    if (!mShowProgress || mLength <= kProgressSeconds * mRate || mLength >= AudioFile::kMaxFrames) {
        return;
    }
    const int percent = int(100.0 * double(mWritten) / double(mLength));
    if (percent / 10 != mLastPercent / 10) {
        // Before the line shows: a signal's line never lands on it.
        SetProgressShowing(true);
        std::fprintf(stderr, "\rrendering %3d%%", percent);
        mLastPercent = percent;
    }
}

void RenderJob::EndProgress()
{
    if (mLastPercent >= 0) {
        std::fprintf(stderr, "\n");
        SetProgressShowing(false);
        mLastPercent = -1;
    }
}

int RenderJob::Stop(int code, const std::string& message)
{
    EndProgress();
    return Fail(code, message);
}

void RenderJob::WarnOfOutput() const
{
    const std::string input = PrintableText(mOptions.files[0]);
    std::vector<std::string> said;
    SayReadingWarnings(mInput, input, &said);
    said.clear();
    SayReadingWarnings(mSideChain, "the side-chain " + PrintableText(mOptions.sideChain), &said);
    // Frames the decoder left out after losing its stream are held all the same, and named.
    const std::int64_t afterStop = mInput.FramesAfterStop();
    if (const std::int64_t held = mInputEnd + afterStop; std::uint64_t(held) < mDeclared) {
        std::fprintf(stderr,
                     "ostrel-host: warning: %s holds fewer frames than its header declares (%lld of %llu; "
                     "cut short?)%s\n",
                     input.c_str(), static_cast<long long>(held), static_cast<unsigned long long>(mDeclared),
                     afterStop > 0 ? "" : "; only those were rendered");
    } else if (mInputEnd == 0 && !mInput.LeftOutAudio()) {
        std::fprintf(stderr, "ostrel-host: warning: %s holds no audio; the output is empty\n", input.c_str());
    }
    if (const std::int64_t clipped = mWriter.ClippedSamples()) {
        std::fprintf(
            stderr,
            "ostrel-host: warning: %s beyond full scale %s clipped to it in %s (the highest peak was "
            "%s)\n",
            CountOf(clipped, "sample").c_str(), clipped == 1 ? "was" : "were",
            PrintableText(mOptions.files.back()).c_str(), Dbfs(mWriter.ClippedPeak()).c_str());
    }
    WarnOfLostSetIds(mOptions.files.back(), mWriter.LostSetIdBits());
}

int RenderJob::Stream()
{
    std::string error;
    const std::string& out = mOptions.files.back();
    if (!mWriter.Open(out, mChecked.Take(out), mRate, mChannels, &error)) {
        return Fail(kExitFailure, error);
    }
    while (mWritten < mInputEnd) {
        const int n = int(std::min<std::int64_t>(mOptions.block, mInputEnd + mLatency - mFed));
        const int want = int(std::min<std::int64_t>(n, std::max<std::int64_t>(mInputEnd - mFed, 0)));
        const int got = ReadInput(want);
        if (got < want) {
            mInputEnd = mFed + got;
        }
        FillBlock(n, got, want);
        const auto start = std::chrono::steady_clock::now();
        if (!mInstance.Render(mBuffers->in, mBuffers->out, n)) {
            return Stop(kExitFailure, "the plug-in refused to render" + mWriter.Discard());
        }
        mRenderSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!WriteAligned(n, &error)) {
            return Stop(kExitFailure, error);
        }
        mFed += n;
        ShowProgress();
    }
    if (!mWriter.Finish(&error)) {
        return Stop(kExitFailure, error);
    }
    EndProgress();
    WarnOfOutput();
    return 0;
}

int RenderJob::SaveState()
{
    if (mOptions.stateOut.empty()) {
        return 0;
    }
    SetInterruptedWork(InterruptedWork("saving the state " + PrintableText(mOptions.stateOut),
                                       {&mOptions.stateOut}, {&mOptions.files.back()}));
    return SaveStateFile(mInstance, mOptions.stateOut, mChecked.Take(mOptions.stateOut));
}

void RenderJob::Report() const
{
    const double seconds = double(mInputEnd) / mRate;
    std::printf("type:        %s (%d channel%s)%s\n", mTypeName.c_str(), mChannels, mChannels > 1 ? "s" : "",
                mBypassed ? ", bypassed" : "");
    std::fputs(mStartsFrom.c_str(), stdout);
    if (!mPreset.empty()) {
        std::printf("preset:      %s\n", mPreset.c_str());
    }
    std::printf("latency:     %d samples (compensated)\n", mLatency);
    std::printf("input:       peak %s, RMS %s\n", Dbfs(mInLevel.peak).c_str(), Dbfs(mInLevel.Rms()).c_str());
    std::printf("output:      peak %s, RMS %s\n", Dbfs(mOutLevel.peak).c_str(),
                Dbfs(mOutLevel.Rms()).c_str());
    std::printf("duration:    %s s at %d Hz\n", LocaleFreeNumber(seconds, 3).c_str(), mRate);
    std::printf("real time:   %sx\n",
                mRenderSeconds > 0 ? LocaleFreeNumber(seconds / mRenderSeconds, 1).c_str() : "inf");
    std::printf("written:     %s: %s\n", PrintableText(mOptions.files.back()).c_str(),
                mWriter.Description().c_str());
}

} // namespace

int RunRender(const HostBundle& bundle, const HostOptions& options)
{
    // The built-in signal is asked for by name: a lone file name is an output forgotten, and
    // rendering into it would destroy the input.
    const std::size_t wanted = options.testSignal ? 1u : 2u;
    if (options.files.size() != wanted) {
        // The words too many are named: a value given to an option that takes none (--bypass yes) is
        // one of them.
        std::string extra;
        for (std::size_t i = wanted; i < options.files.size(); ++i) {
            extra += " \"" + PrintableText(options.files[i]) + "\"";
        }
        if (!extra.empty()) {
            extra.insert(0, options.files.size() == wanted + 1 ? ", not the extra word"
                                                               : ", not the extra words");
        }
        return Fail(kExitBadInput, "render needs IN OUT, or --test-signal OUT for the built-in "
                                   "test signal" +
                                       extra + "; nothing was written");
    }
    CheckedOutputs checked;
    if (const int code = CheckFilesOfRun(options, &checked)) {
        return code;
    }
    // Before the input is opened or the instance made, so that a name asking for a format that is
    // not written is refused whatever else is wrong.
    AudioFileWriter::Format format{};
    if (std::string error; !AudioFileWriter::FormatOf(options.files.back(), &format, &error)) {
        return Fail(kExitBadInput, error);
    }
    RenderJob job(bundle, options, checked);
    int code = job.OpenSources();
    code = code ? code : job.PrepareInstance(bundle);
    code = code ? code : job.Prime();
    code = code ? code : job.Stream();
    code = code ? code : job.SaveState();
    if (code == 0) {
        job.Report();
    }
    return code;
}
