// An editor port whose loop services are a test's own event loop, as a host hands its loop over.
#pragma once

#include <cstdint>

#include "platform/bundle/HostProtocol.h"
#include "platform/x11/EventLoop.h"

namespace ostrel::test {

// Points the port's loop services at loop; the port's display and window are left as they are.
inline void ServeFromLoop(OstrelEditorPort* port, EventLoop* loop)
{
    port->loop.context = loop;
    port->loop.watchFd = [](void* c, int32_t fd, void (*cb)(void*), void* d) {
        return int32_t(static_cast<EventLoop*>(c)->WatchFd(fd, [cb, d] { cb(d); }));
    };
    port->loop.unwatchFd = [](void* c, int32_t id) { static_cast<EventLoop*>(c)->UnwatchFd(id); };
    port->loop.addTimer = [](void* c, int32_t us, void (*cb)(void*), void* d) {
        return int32_t(static_cast<EventLoop*>(c)->AddTimer(us, [cb, d] { cb(d); }));
    };
    port->loop.removeTimer = [](void* c, int32_t id) { static_cast<EventLoop*>(c)->RemoveTimer(id); };
    port->loop.runModal = [](void* c, int32_t (*done)(void*), void* d) {
        static_cast<EventLoop*>(c)->RunModal([done, d] { return done(d) != 0; });
    };
}

} // namespace ostrel::test
