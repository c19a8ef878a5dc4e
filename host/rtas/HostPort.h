// The port a host hands the editor, made usable by the window part: the host's window and display,
// its loop's services as a HostLoop, and its file and colour choosers where it offers them.
#pragma once

#include <map>
#include <memory>

#include "platform/bundle/HostProtocol.h"
#include "platform/x11/DesktopServices.h"
#include "platform/x11/HostLoop.h"
#include "platform/x11/HostWindow.h"

class HostPort {
public:
    // A copy of the port's contents; the display name is copied too.
    explicit HostPort(const OstrelEditorPort& port);
    HostPort(const HostPort&) = delete;
    HostPort& operator=(const HostPort&) = delete;

    // The window the editor opens in (what GetWindowFromPort answers).
    HostWindow* Window() { return &mWindow; }

private:
    class Loop : public HostLoop {
    public:
        explicit Loop(const OstrelHostLoop& services) : mServices(services) {}
        int WatchFd(int fd, Callback callback) override;
        void UnwatchFd(int id) override;
        int AddTimer(long periodUs, Callback callback) override;
        void RemoveTimer(int id) override;
        void RunModal(const std::function<bool()>& done) override;

    private:
        static void Call(void* data);
        OstrelHostLoop mServices;
        // Callbacks by the host's id; the host calls through the stored object.
        std::map<int, std::unique_ptr<Callback>> mWatches;
        std::map<int, std::unique_ptr<Callback>> mTimers;
    };

    class Chooser : public FileChooser {
    public:
        explicit Chooser(const OstrelHostLoop& services) : mServices(services) {}
        bool Choose(const FileRequest& request, std::string* path) override;

    private:
        OstrelHostLoop mServices;
    };

    class ColorPicker : public ColorChooser {
    public:
        explicit ColorPicker(const OstrelHostLoop& services) : mServices(services) {}
        bool Choose(const std::string& prompt, RgbColor* color) override;

    private:
        OstrelHostLoop mServices;
    };

    std::string mDisplay;
    Loop mLoop;
    Chooser mChooser;
    ColorPicker mColorPicker;
    HostWindow mWindow;
};
