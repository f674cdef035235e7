/*
 * Connects to a PulseAudio server through a threaded main loop and fans its change events out to
 * registered handlers. connect creates the loop, then connectTo creates the context. It connects
 * without autospawn, starts the loop thread and waits under the lock until the context is ready.
 * It then subscribes to sink, source, sink-input, client and server events. Callbacks run on the
 * loop thread, wake blocked waits, and pass events to handlers in id order.
 */
#include "VarneloApp/capture/PulseConnection.hpp"

#include "MeetingCore/MeetingError.hpp"

#include <pulse/error.h>
#include <pulse/operation.h>
#include <pulse/proplist.h>

#include <vector>

namespace varnelo {

namespace {

MeetingError unreachable(const std::string& reason) {
    return MeetingError::invalidData("Der Soundserver ist nicht erreichbar: " + reason);
}

}  // namespace

// Holds the main loop's lock for its lifetime. The loop thread holds the same lock while running
// callbacks, so state shared with them is touched only under it.
PulseConnection::Lock::Lock(const PulseConnection& connection) : loop_(connection.loop_) {
    pa_threaded_mainloop_lock(loop_);
}

PulseConnection::Lock::~Lock() { pa_threaded_mainloop_unlock(loop_); }

std::shared_ptr<PulseConnection> PulseConnection::connect(const std::string& server) {
    std::shared_ptr<PulseConnection> connection(new PulseConnection());
    connection->connectTo(server);
    return connection;
}

PulseConnection::PulseConnection() {
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr) throw unreachable("PulseAudio-Hauptschleife konnte nicht angelegt werden.");
    pa_threaded_mainloop_set_name(loop_, "varnelo.pulse");
}

PulseConnection::~PulseConnection() {
    // Callbacks are detached under the lock before disconnecting, so the loop thread cannot call
    // into this object while it is torn down. The lock is released before the loop is stopped,
    // which must not happen while holding it.
    if (context_ != nullptr) {
        {
            const Lock lock(*this);
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_set_subscribe_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
    }
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

void PulseConnection::connectTo(const std::string& server) {
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Tessivo");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "local.varnelo.app");
    const Lock lock(*this);
    context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "Tessivo", properties);
    pa_proplist_free(properties);
    if (context_ == nullptr) throw unreachable("PulseAudio-Kontext konnte nicht angelegt werden.");
    pa_context_set_state_callback(context_, &PulseConnection::onContextState, this);
    pa_context_set_subscribe_callback(context_, &PulseConnection::onEvent, this);

    // An empty server name passes null, which selects the default server. NOAUTOSPAWN keeps a
    // server that is not running from being started.
    if (pa_context_connect(context_, server.empty() ? nullptr : server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        throw unreachable(lastError());
    }
    // The thread starts while this thread holds the lock, so callbacks wait until
    // pa_threaded_mainloop_wait releases it. Each state change then signals through
    // onContextState.
    if (pa_threaded_mainloop_start(loop_) < 0) throw unreachable("PulseAudio-Thread konnte nicht starten.");
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY) break;
        if (!PA_CONTEXT_IS_GOOD(state)) throw unreachable(lastError());
        pa_threaded_mainloop_wait(loop_);
    }
    const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE |
                                                          PA_SUBSCRIPTION_MASK_SINK_INPUT |
                                                          PA_SUBSCRIPTION_MASK_CLIENT | PA_SUBSCRIPTION_MASK_SERVER);
    await(pa_context_subscribe(context_, mask, nullptr, nullptr));
}

// Must be called with the loop locked, since waiting releases and retakes that lock. A null
// operation means the request was refused at once.
void PulseConnection::await(pa_operation* operation) const {
    if (operation == nullptr) throw unreachable(lastError());
    pa_operation_set_state_callback(
        operation, [](pa_operation*, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); },
        loop_);
    // A dead context also ends the wait, because onContextState signals on every state change, so
    // a lost server cannot hang the caller.
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING && isConnected()) {
        pa_threaded_mainloop_wait(loop_);
    }
    const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    // An unfinished operation is cancelled and released before throwing, so it does not leak.
    if (!done) pa_operation_cancel(operation);
    pa_operation_unref(operation);
    if (!done) throw unreachable(lastError());
}

bool PulseConnection::isConnected() const { return PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)); }

std::string PulseConnection::lastError() const { return pa_strerror(pa_context_errno(context_)); }

// Handlers are changed under the lock because notify runs on the loop thread. Ids count up from
// nextHandlerID_, and removing an unknown id does nothing.
std::uint64_t PulseConnection::addEventHandler(EventHandler handler) {
    const Lock lock(*this);
    const std::uint64_t id = nextHandlerID_++;
    eventHandlers_.emplace(id, std::move(handler));
    return id;
}

void PulseConnection::removeEventHandler(std::uint64_t id) {
    const Lock lock(*this);
    eventHandlers_.erase(id);
}

void PulseConnection::onContextState(pa_context* context, void* self) {
    auto* connection = static_cast<PulseConnection*>(self);
    pa_threaded_mainloop_signal(connection->loop_, 0);
    // A failed context reaches handlers as a server-removed event with PA_INVALID_INDEX, so they
    // handle only one event shape.
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) {
        connection->notify(static_cast<pa_subscription_event_type_t>(PA_SUBSCRIPTION_EVENT_SERVER |
                                                                      PA_SUBSCRIPTION_EVENT_REMOVE),
                           PA_INVALID_INDEX);
    }
}

void PulseConnection::onEvent(pa_context*, pa_subscription_event_type_t type, std::uint32_t index, void* self) {
    static_cast<PulseConnection*>(self)->notify(type, index);
}

void PulseConnection::notify(pa_subscription_event_type_t type, std::uint32_t index) {
    // A handler may remove itself (or another) while it runs, so walk a copy of the ids.
    std::vector<std::uint64_t> ids;
    for (const auto& entry : eventHandlers_) ids.push_back(entry.first);
    for (const std::uint64_t id : ids) {
        // A handler removed earlier in this pass is skipped, and one added during the pass is not
        // called until the next.
        const auto found = eventHandlers_.find(id);
        if (found != eventHandlers_.end()) found->second(type, index);
    }
}

}  // namespace varnelo
