#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <pulse/context.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

namespace varnelo {

// The PulseAudio plumbing every capture object shares: one threaded main loop with its own
// thread, one context connected to the sound server, and a fan-out of server events.
//
// Every pa_* call needs the loop's lock (`Lock`); callbacks run on the loop's thread with
// the lock already held and must never block. The blocking members (connect, await and the
// queries built on them) wait on the loop and so must never run on the loop's thread, and
// should not run on the main thread either: the app calls them from a queue of its own.
class PulseConnection {
public:
    // Holds the loop's lock for its own lifetime.
    class Lock {
    public:
        explicit Lock(const PulseConnection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* loop_;
    };

    // One server event: facility and kind bits of pa_subscription_event_type_t and the index
    // of the object it concerns.
    using EventHandler = std::function<void(pa_subscription_event_type_t type, std::uint32_t index)>;

    // Connects to `server` ("unix:/path", empty for the user's default server) and subscribes
    // to changes of sinks, sources, sink inputs, clients and the server. Never starts a
    // server. Fails with MeetingError::invalidData when the server cannot be reached.
    static std::shared_ptr<PulseConnection> connect(const std::string& server);
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    pa_context* context() const { return context_; }
    pa_threaded_mainloop* loop() const { return loop_; }

    // With the lock held: waits until `operation` has ended and releases it. Fails with
    // MeetingError::invalidData when the connection breaks meanwhile.
    void await(pa_operation* operation) const;
    // With the lock held: the connection still works.
    bool isConnected() const;
    // With the lock held: the server's last error as text.
    std::string lastError() const;

    // Calls `handler` on the loop's thread (lock held) for every server event until the
    // returned id is removed; a broken connection comes as a server removal with
    // PA_INVALID_INDEX. Takes and releases the lock itself.
    std::uint64_t addEventHandler(EventHandler handler);
    void removeEventHandler(std::uint64_t id);

private:
    PulseConnection();
    void connectTo(const std::string& server);
    static void onContextState(pa_context* context, void* self);
    void notify(pa_subscription_event_type_t type, std::uint32_t index);
    static void onEvent(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index, void* self);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::map<std::uint64_t, EventHandler> eventHandlers_;
    std::uint64_t nextHandlerID_ = 1;
};

}  // namespace varnelo
