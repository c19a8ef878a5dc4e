// Host port: the loop services and choosers of the host protocol behind the window layer's interfaces.
#include "host/rtas/HostPort.h"

#include <vector>

namespace {

// Turns the C-style service table a host hands over into the objects the window layer works with.
// The constructor copies the display name and the table, then points the HostWindow at its own
// loop and choosers, so the window is valid only as long as its port. Callbacks cross the C
// boundary as a static function plus a data pointer to an object kept on this side.
constexpr int kPathCapacity = 4096;

} // namespace

HostPort::HostPort(const OstrelEditorPort& port)
    : mDisplay(port.display ? port.display : ""), mLoop(port.loop), mChooser(port.loop),
      mColorPicker(port.loop)
{
    mWindow.display = mDisplay;
    mWindow.window = static_cast<unsigned long>(port.window);
    mWindow.loop = &mLoop;
    // A chooser the host does not offer stays null here, which is why the Choose methods call
    // their service without testing it.
    mWindow.chooser = port.loop.chooseFile ? &mChooser : nullptr;
    mWindow.colorChooser = port.loop.chooseColor ? &mColorPicker : nullptr;
}

void HostPort::Loop::Call(void* data)
{
    // A copy: the callback may remove its own watch or timer, and with it the stored one.
    Callback callback = *static_cast<Callback*>(data);
    callback();
}

// The host gets a raw pointer to a heap copy of the callback, and the map keeps that copy at a
// fixed address until UnwatchFd. A negative id means nothing was registered, and the copy is freed
// on return.
int HostPort::Loop::WatchFd(int fd, Callback callback)
{
    if (!mServices.watchFd || !callback) {
        return -1;
    }
    auto stored = std::make_unique<Callback>(std::move(callback));
    const int id = mServices.watchFd(mServices.context, fd, &Loop::Call, stored.get());
    if (id >= 0) {
        mWatches[id] = std::move(stored);
    }
    return id;
}

void HostPort::Loop::UnwatchFd(int id)
{
    // Only ids handed out by WatchFd reach the host, so a second removal does nothing. The host
    // lets go before the callback it points to is freed.
    if (mServices.unwatchFd && mWatches.count(id)) {
        mServices.unwatchFd(mServices.context, id);
        mWatches.erase(id);
    }
}

int HostPort::Loop::AddTimer(long periodUs, Callback callback)
{
    if (!mServices.addTimer || !callback) {
        return -1;
    }
    auto stored = std::make_unique<Callback>(std::move(callback));
    const int id = mServices.addTimer(mServices.context, int32_t(periodUs), &Loop::Call, stored.get());
    if (id >= 0) {
        mTimers[id] = std::move(stored);
    }
    return id;
}

void HostPort::Loop::RemoveTimer(int id)
{
    if (mServices.removeTimer && mTimers.count(id)) {
        mServices.removeTimer(mServices.context, id);
        mTimers.erase(id);
    }
}

void HostPort::Loop::RunModal(const std::function<bool()>& done)
{
    if (!mServices.runModal) {
        return;
    }
    // A lambda without captures converts to a plain function pointer, so done travels through the
    // data argument and must live until runModal returns.
    auto ask = [](void* data) -> int32_t {
        return (*static_cast<const std::function<bool()>*>(data))() ? 1 : 0;
    };
    mServices.runModal(mServices.context, ask, const_cast<std::function<bool()>*>(&done));
}

bool HostPort::Chooser::Choose(const FileRequest& request, std::string* path)
{
    path->clear();
    std::string extensions;
    for (const auto& e : request.extensions) {
        // Joined with single spaces: "a" and "b" become "a b", and no extensions give an empty
        // string.
        extensions += (extensions.empty() ? "" : " ") + e;
    }
    std::vector<char> answer(kPathCapacity, '\0');
    const int32_t chosen =
        mServices.chooseFile(mServices.context, request.save ? 1 : 0, request.folder.c_str(),
                             request.name.c_str(), extensions.c_str(), answer.data(), int32_t(answer.size()));
    // The last byte is forced to zero, so an answer that fills the whole buffer still ends inside
    // it.
    answer.back() = '\0';
    if (chosen != 1 || !answer[0]) {
        return false;
    }
    *path = answer.data();
    return true;
}

bool HostPort::ColorPicker::Choose(const std::string& prompt, RgbColor* color)
{
    int32_t rgb[3] = {color->red, color->green, color->blue};
    if (mServices.chooseColor(mServices.context, prompt.c_str(), rgb) != 1) {
        return false;
    }
    for (int32_t& channel : rgb) {
        // Clamped to 0..255: 300 becomes 255 and -5 becomes 0.
        channel = channel < 0 ? 0 : channel > 255 ? 255 : channel;
    }
    *color = RgbColor{rgb[0], rgb[1], rgb[2]};
    return true;
}
