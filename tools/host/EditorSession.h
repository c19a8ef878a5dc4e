// "ostrel-host editor": asks the plug-in for its editor the way a host does (rectangle, view,
// port), owns the top-level window and the loop, follows the plug-in's resize message on the next
// loop turn, and gives scripts their input, answers, checks, screenshots and dumps.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/bundle/HostProtocol.h"
#include "platform/x11/DesktopServices.h"
#include "platform/x11/EventLoop.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Window.h"
#include "platform/x11/XTestInput.h"
#include "tools/host/HostBundle.h"
#include "tools/host/HostInstance.h"
#include "tools/host/HostSettings.h"
#include "tools/reader/AudioFile.h"

class EditorScript;

struct EditorOptions {
    bool ownWindow = false;
    AudioFile* input = nullptr; // audio streamed in a loop while the editor runs; the caller's
    std::string script;         // run, then exit
    std::string screenshot;
    std::string dump;
    // The outputs' targets as the check of the run's files resolved them (screenshot and dump), for
    // the writes to take; null, or a path it does not hold, resolves the path when it is written.
    CheckedOutputs* checked = nullptr;
};

class EditorSession {
public:
    static constexpr int kGuiFps = 60;

    EditorSession(const HostBundle& bundle, HostInstance& instance, const EditorOptions& options);
    ~EditorSession();

    // Runs the editor until its window closes, or the script; answers the exit code (0; 2 with a
    // message on stderr for a failed script line; 1 when the editor cannot open, or when the X
    // display went away while it ran: the script, screenshot and dump are then left undone; 128 + n
    // when signal n (SIGINT, SIGTERM, SIGHUP) ended the run, which then writes nothing more, and the
    // caller ends the process by it: EndForReceivedSignal).
    int Run();

    // --- What script lines use.
    X11Connection& Connection() { return *mConnection; }
    XTestInput& Input() { return *mInput; }
    EventLoop& Loop() { return *mLoop; }
    // Screen position of the window's top left.
    void WindowOrigin(int* x, int* y);
    void WindowSize(int* width, int* height);
    ScriptedFileChooser& Chooser() { return *mChooser; }
    ScriptedColorChooser& ColorAnswers() { return *mColorAnswers; }
    bool Screenshot(const std::string& path, std::string* error);
    bool Dump(const std::string& path, std::string* error);
    // Renders that much of the input (silence without one) through the instance.
    void RenderSeconds(double seconds);
    // The plug-in's parameter of that name: its plain value and, when it has display texts, the
    // text of that value. False when the plug-in has no such parameter.
    bool ParamValue(const std::string& name, double* plain, std::optional<std::string>* text);
    // The host control of that display name: its plain value and text. False when there is none.
    bool ControlValue(const std::string& name, double* plain, std::string* text);

    // Handles the plug-in's messages (the resize message among them).
    void OnMessage(const void* bytes, int length);

private:
    // Where a screenshot or dump at the path goes: the target the check of the run resolved, or the
    // path resolved now.
    OutputTarget TargetOf(const std::string& path);
    bool OpenEditor(std::string* error);
    void Resize();
    void Attach(bool attach);
    void TurnHook();
    // The host's window was closed (the desktop's close) or its connection lost: the loop ends.
    void EndRun();
    void RenderBlock(int frames);
    // The input's next frames into mFileBlock, from its start again after its end; silence
    // without an input (or with one that holds no frames).
    void ReadLooped(int frames);

    const HostBundle& mBundle;
    HostInstance& mInstance;
    EditorOptions mOptions;
    std::unique_ptr<X11Connection> mConnection;
    std::unique_ptr<X11Window> mWindow;
    std::unique_ptr<XTestInput> mInput;
    std::unique_ptr<EventLoop> mLoop;
    std::unique_ptr<ScriptedFileChooser> mChooser;
    std::unique_ptr<ScriptedColorChooser> mColorAnswers;
    std::unique_ptr<EditorScript> mScript;
    std::string mDisplayName;
    OstrelEditorPort mPort{};
    std::atomic<bool> mResizePending{false};
    bool mInHook = false;
    int mWidth = 0;
    int mHeight = 0;
    // One block of the input as read, interleaved, and the plug-in's planar inputs and outputs.
    std::vector<float> mFileBlock;
    std::vector<float> mPlanar;
};
