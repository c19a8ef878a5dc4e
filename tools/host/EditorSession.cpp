// The offline host's editor: window, loop, port, resize handling, screenshots and dumps.
#include "tools/host/EditorSession.h"
#include "core/CLocaleText.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core/PrintableText.h"
#include "core/ReplaceFile.h"
#include "platform/x11/ScreenCapture.h"
#include "tools/host/EditorScript.h"
#include "tools/host/HostSettings.h"
#include "tools/host/HostSignals.h"

namespace {

constexpr int kRenderBlock = 512;
constexpr int kQuietTurnMs = 20;

// True, with the message, when a screenshot or dump may not be written at the target resolved for the
// path (a device, FIFO, socket or directory; a file the run reads, its program or bundle among them):
// nothing is opened there, so a FIFO without a reader cannot stop the run.
bool RefusedOutput(const char* word, const std::string& path, const OutputTarget& target,
                   const CheckedOutputs* checked, std::string* error)
{
    *error = checked ? checked->ReadFileRefusal(word, path, target) : std::string();
    if (error->empty()) {
        *error = OutputRefusalMessage(path, target);
    }
    return !error->empty();
}

// A temporary file that the plug-in named in the folder it was handed, as the user reaches it: by
// the path that led to that folder (the target's, as for every other output).
std::string BesideTarget(const OutputTarget& target, const std::string& named)
{
    const std::size_t slash = target.path.rfind('/');
    const std::size_t own = named.rfind('/');
    return (slash == std::string::npos ? std::string() : target.path.substr(0, slash + 1)) +
           (own == std::string::npos ? named : named.substr(own + 1));
}

// Trampolines from the port's C services into the session's loop and chooser.
EditorSession& SessionOf(void* context)
{
    return *static_cast<EditorSession*>(context);
}

int32_t WatchFd(void* context, int32_t fd, void (*callback)(void*), void* data)
{
    return SessionOf(context).Loop().WatchFd(fd, [callback, data] { callback(data); });
}

void UnwatchFd(void* context, int32_t id)
{
    SessionOf(context).Loop().UnwatchFd(id);
}

int32_t AddTimer(void* context, int32_t periodUs, void (*callback)(void*), void* data)
{
    return SessionOf(context).Loop().AddTimer(periodUs, [callback, data] { callback(data); });
}

void RemoveTimer(void* context, int32_t id)
{
    SessionOf(context).Loop().RemoveTimer(id);
}

void RunModal(void* context, int32_t (*done)(void*), void* data)
{
    SessionOf(context).Loop().RunModal([done, data] { return done(data) != 0; });
}

// The script's answers stand in for the file dialog.
int32_t ChooseThroughScript(void* context, int32_t save, const char* folder, const char* name,
                            const char* extensions, char* path, int32_t capacity)
{
    FileRequest request;
    request.save = save != 0;
    request.folder = folder ? folder : "";
    request.name = name ? name : "";
    if (extensions && *extensions) {
        request.extensions.push_back(extensions);
    }
    std::string chosen;
    if (!SessionOf(context).Chooser().Choose(request, &chosen) || chosen.size() + 1 > std::size_t(capacity)) {
        return 0;
    }
    std::copy(chosen.begin(), chosen.end(), path);
    path[chosen.size()] = '\0';
    return 1;
}

// And for the colour chooser.
int32_t ChooseColorThroughScript(void* context, const char* prompt, int32_t rgb[3])
{
    RgbColor color{rgb[0], rgb[1], rgb[2]};
    if (!SessionOf(context).ColorAnswers().Choose(prompt ? prompt : "", &color)) {
        return 0;
    }
    rgb[0] = color.red;
    rgb[1] = color.green;
    rgb[2] = color.blue;
    return 1;
}

} // namespace

EditorSession::EditorSession(const HostBundle& bundle, HostInstance& instance, const EditorOptions& options)
    : mBundle(bundle), mInstance(instance), mOptions(options)
{
    mInstance.onMessage = [this](const void* bytes, int length) { OnMessage(bytes, length); };
}

EditorSession::~EditorSession()
{
    Attach(false);
    mInstance.onMessage = nullptr;
}

void EditorSession::OnMessage(const void* bytes, int length)
{
    // The window-resize message: "SETV" "WNRS" after the message id. Handled on the next turn.
    if (length >= 12) {
        const auto* b = static_cast<const unsigned char*>(bytes);
        const bool setv = b[4] == 'S' || b[7] == 'S';
        if (setv) {
            mResizePending.store(true);
        }
    }
}

void EditorSession::WindowOrigin(int* x, int* y)
{
    int w = 0, h = 0;
    if (!WindowScreenRect(*mConnection, mWindow->Id(), x, y, &w, &h)) {
        *x = *y = 0;
    }
}

void EditorSession::WindowSize(int* width, int* height)
{
    *width = mWindow->Width();
    *height = mWindow->Height();
}

void EditorSession::Attach(bool attach)
{
    if (!mInstance.Process()) {
        return;
    }
    OstrelEditorAttach request{};
    request.process = mInstance.Process();
    request.port = attach ? OstrelSized(&mPort) : nullptr;
    mBundle.Call(kOstrelEditorPort, &request);
}

void EditorSession::Resize()
{
    OstrelEditorRect rect{};
    rect.process = mInstance.Process();
    if (mBundle.Call(kOstrelEditorRect, &rect) != 0) {
        return;
    }
    mWidth = rect.right - rect.left;
    mHeight = rect.bottom - rect.top;
    std::fprintf(stderr, "editor resized to %d x %d\n", mWidth, mHeight);
    if (mWidth > 0 && mHeight > 0) {
        mWindow->Resize(mWidth, mHeight);
        mConnection->Sync();
    }
    Attach(true);
}

bool EditorSession::OpenEditor(std::string* error)
{
    const char* display = std::getenv("DISPLAY");
    mDisplayName = display ? display : "";
    mConnection = X11Connection::Open(mDisplayName.c_str());
    if (!mConnection) {
        *error = !display               ? "no X display: DISPLAY is not set"
                 : mDisplayName.empty() ? "no X display: DISPLAY is empty"
                                        : "no X display (DISPLAY=" + PrintableText(mDisplayName) + ")";
        return false;
    }
    mInput = std::make_unique<XTestInput>(*mConnection);
    const bool scripted = !mOptions.script.empty();
    mLoop = std::make_unique<EventLoop>(scripted ? EventLoop::Clock::Manual : EventLoop::Clock::Real);
    mChooser = std::make_unique<ScriptedFileChooser>(*mLoop);
    mColorAnswers = std::make_unique<ScriptedColorChooser>(*mLoop);
    OstrelEditorRect rect{};
    rect.process = mInstance.Process();
    if (mBundle.Call(kOstrelEditorRect, &rect) != 0 || rect.right <= rect.left || rect.bottom <= rect.top) {
        *error = "the plug-in has no editor";
        return false;
    }
    mWidth = rect.right - rect.left;
    mHeight = rect.bottom - rect.top;
    mWindow = X11Window::Create(*mConnection, X11Window::Form::TopLevel, 0, 0, 0, mWidth, mHeight,
                                [this](const WindowEvent& e) {
                                    if (e.kind == WindowEvent::Kind::Close) {
                                        EndRun();
                                    }
                                });
    if (!mWindow) {
        *error = "no window";
        return false;
    }
    mWindow->SetTitle("Ostrel");
    mWindow->Map();
    mLoop->WatchFd(mConnection->Fd(), [this] {
        if (!mConnection->DispatchPending()) {
            EndRun();
        }
    });
    OstrelProcessRef ref{};
    ref.process = mInstance.Process();
    if (mBundle.Call(kOstrelEditorView, &ref) != 0) {
        *error = "the plug-in made no editor view";
        return false;
    }
    mPort.display = mDisplayName.c_str();
    mPort.window = mOptions.ownWindow ? 0 : mWindow->Id();
    mPort.loop.context = this;
    mPort.loop.watchFd = &WatchFd;
    mPort.loop.unwatchFd = &UnwatchFd;
    mPort.loop.addTimer = &AddTimer;
    mPort.loop.removeTimer = &RemoveTimer;
    mPort.loop.runModal = &RunModal;
    // Under a script the file and colour dialogs answer from the script; otherwise the plug-in runs
    // its own.
    mPort.loop.chooseFile = scripted ? &ChooseThroughScript : nullptr;
    mPort.loop.chooseColor = scripted ? &ChooseColorThroughScript : nullptr;
    Attach(true);
    return true;
}

void EditorSession::ReadLooped(int frames)
{
    const int channels = mOptions.input ? mOptions.input->Channels() : 1;
    mFileBlock.assign(std::size_t(kRenderBlock) * std::size_t(channels), 0.0f);
    int done = 0;
    bool rewound = false;
    while (mOptions.input && done < frames) {
        const int got = mOptions.input->Read(mFileBlock.data() + std::size_t(done) * std::size_t(channels),
                                             frames - done);
        done += got;
        if (got > 0) {
            rewound = false;
        } else if (rewound || !mOptions.input->Rewind()) {
            return; // the rest stays silent
        } else {
            rewound = true;
        }
    }
}

void EditorSession::RenderBlock(int frames)
{
    constexpr int kChannels = 2;
    const int fileChannels = mOptions.input ? mOptions.input->Channels() : 1;
    ReadLooped(frames);
    mPlanar.resize(std::size_t(kRenderBlock) * 2 * kChannels);
    float* inputs[kChannels];
    float* outputs[kChannels];
    for (int c = 0; c < kChannels; ++c) {
        inputs[c] = mPlanar.data() + std::size_t(c) * kRenderBlock;
        outputs[c] = mPlanar.data() + std::size_t(kChannels + c) * kRenderBlock;
        // A mono input feeds both channels; channels beyond two are left out.
        const int from = std::min(c, fileChannels - 1);
        for (int i = 0; i < frames; ++i) {
            inputs[c][i] = mFileBlock[std::size_t(i) * std::size_t(fileChannels) + std::size_t(from)];
        }
    }
    mInstance.Render(inputs, outputs, frames);
}

void EditorSession::RenderSeconds(double seconds)
{
    long frames = long(seconds * mInstance.SampleRate());
    while (frames > 0) {
        const int block = int(std::min<long>(frames, kRenderBlock));
        RenderBlock(block);
        frames -= block;
    }
}

bool EditorSession::ParamValue(const std::string& name, double* plain, std::optional<std::string>* text)
{
    if (!mInstance.ParamValue(name, plain)) {
        return false;
    }
    // A control's entries are the parameter's display texts in value order, from its least value.
    const HostControl* control = mInstance.FindControl(name);
    const int index = control ? int(*plain - control->min) : -1;
    text->reset();
    if (index >= 0 && std::size_t(index) < control->entries.size()) {
        *text = control->entries[std::size_t(index)];
    }
    return true;
}

bool EditorSession::ControlValue(const std::string& name, double* plain, std::string* text)
{
    const HostControl* control = mInstance.FindControl(name);
    std::int32_t value = 0;
    return control && mInstance.Get(control->index, &value, plain, text);
}

OutputTarget EditorSession::TargetOf(const std::string& path)
{
    return mOptions.checked ? mOptions.checked->Take(path) : ResolveOutputPath(path);
}

bool EditorSession::Screenshot(const std::string& path, std::string* error)
{
    const OutputTarget target = TargetOf(path);
    if (RefusedOutput("screenshot", path, target, mOptions.checked, error)) {
        return false;
    }
    int x = 0, y = 0, w = 0, h = 0;
    if (!WindowScreenRect(*mConnection, mWindow->Id(), &x, &y, &w, &h)) {
        *error = "no window to photograph";
        return false;
    }
    std::vector<std::uint8_t> argb;
    int outW = 0, outH = 0;
    if (!CaptureScreen(*mConnection, x, y, w, h, &argb, &outW, &outH)) {
        *error = "the screen could not be read";
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(outW);
    image.height = png_uint_32(outH);
    image.format = PNG_FORMAT_ARGB;
    png_alloc_size_t size = 0;
    std::string encoded;
    if (png_image_write_get_memory_size(image, size, 0, argb.data(), 0, nullptr)) {
        encoded.resize(size);
        if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, argb.data(), 0, nullptr)) {
            encoded.clear();
        }
        encoded.resize(size);
    }
    // Written as every other output is: only where a file belongs, and whole or not at all.
    if (encoded.empty()) {
        *error = "the picture for " + PrintableText(path) + " could not be encoded";
        return false;
    }
    LeftBehind left;
    LostSetIds lost;
    if (!PutOutputInPlace(
            path, [&] { return ReplaceFileContents(target, encoded, &left, &lost); }, &left)) {
        const int reason = errno;
        *error = "cannot write " + PrintableText(path) + ": " + SystemErrorText(reason) +
                 FailedWriteEnd(target, left);
        return false;
    }
    WarnOfLostSetIds(path, lost);
    return true;
}

bool EditorSession::Dump(const std::string& path, std::string* error)
{
    const OutputTarget target = TargetOf(path);
    if (RefusedOutput("dump", path, target, mOptions.checked, error)) {
        return false;
    }
    OstrelEditorDump request{};
    request.process = mInstance.Process();
    request.path = path.c_str();
    // Where the path was resolved, so that the plug-in writes the file that was checked.
    request.folder = target.folder.Get();
    request.name = target.name.c_str();
    // The plug-in writes the file itself, whole or not at all; the line of a signal follows it, and
    // names a temporary file the plug-in could not remove.
    LeftBehind left;
    const bool written = PutOutputInPlace(
        path,
        [&] {
            errno = 0;
            const bool done = mBundle.Call(kOstrelEditorDump, &request) == 0;
            if (request.leftBehindError != 0) {
                left = {BesideTarget(target, request.leftBehind), request.leftBehindError};
            }
            return done;
        },
        &left);
    if (!written) {
        // The plug-in's write leaves its reason in errno, on this thread.
        const int reason = errno;
        *error = "cannot write the dump " + PrintableText(path) +
                 (reason ? ": " + SystemErrorText(reason) : "") + FailedWriteEnd(target, left);
        return false;
    }
    return true;
}

void EditorSession::EndRun()
{
    // A close or a lost display may come while the plug-in waits in a modal loop (a menu, an alert,
    // a file dialog whose program never answers), which would never come back to look at a flag, and
    // a hung-up descriptor is readable on every turn: the loop ends, and every modal loop returns as
    // dismissed.
    mLoop->Quit();
}

void EditorSession::TurnHook()
{
    if (mInHook) {
        return;
    }
    mInHook = true;
    // The plug-in's resize message is answered here, never inside the call that sent it.
    if (mResizePending.exchange(false)) {
        Resize();
    }
    if (mScript && !mScript->Done() && !mScript->Failed()) {
        mScript->Step(*this);
    }
    // A script may end inside the plug-in's modal loop (a menu, an alert, the file dialog): the
    // loop is told to quit, so every modal loop returns as dismissed and the run can end.
    if (mScript && (mScript->Done() || mScript->Failed())) {
        mLoop->Quit();
    }
    mInHook = false;
}

int EditorSession::Run()
{
    std::string error;
    if (!mOptions.script.empty()) {
        mScript = std::make_unique<EditorScript>();
        if (!mScript->Load(mOptions.script, &error)) {
            return Fail(kExitBadInput, error);
        }
    }
    if (!OpenEditor(&error)) {
        return Fail(kExitFailure, error);
    }
    mLoop->SetTurnHook([this] { TurnHook(); });
    if (mOptions.input && !mScript) {
        mLoop->AddTimer(long(1e6 * kRenderBlock / mInstance.SampleRate()),
                        [this] { RenderBlock(kRenderBlock); });
    }
    // While the loop runs, SIGINT, SIGTERM and SIGHUP end it as a close does, modal loops and the
    // programs they wait for included; the run then writes nothing more, and the process ends by the
    // signal once the run is taken down.
    SignalWatch signals;
    const int signalWatch = mLoop->WatchFd(signals.Fd(), [this, &signals] {
        if (signals.Received()) {
            EndRun();
        }
    });
    while (!mLoop->Quitting()) {
        mLoop->Turn(mScript ? kQuietTurnMs : -1);
        if (mScript && (mScript->Done() || mScript->Failed())) {
            break;
        }
    }
    mLoop->UnwatchFd(signalWatch);
    if (const int signal = signals.End()) {
        return 128 + signal;
    }
    // Also when a script line met the lost server before the loop heard of it.
    if (mConnection->Broken()) {
        return Fail(kExitFailure, "the X display went away");
    }
    int code = 0;
    if (mScript && mScript->Failed()) {
        std::fprintf(stderr, "%s\n", mScript->Error().c_str());
        code = 2;
    }
    const std::string& shot = mOptions.screenshot;
    const std::string& dump = mOptions.dump;
    if (code == 0 && !shot.empty()) {
        SetInterruptedWork(InterruptedWork("writing the screenshot " + PrintableText(shot), {&shot, &dump}));
        code = Screenshot(shot, &error) ? 0 : Fail(kExitFailure, error);
    }
    if (code == 0 && !dump.empty()) {
        SetInterruptedWork(InterruptedWork("writing the dump " + PrintableText(dump), {&dump}, {&shot}));
        code = Dump(dump, &error) ? 0 : Fail(kExitFailure, error);
    }
    return code;
}
