/*
 * Guards the cancelled flag and the handler map with one mutex. `cancel` flips the flag once and
 * runs the handlers, while `add` after cancellation runs its handler at once instead of storing
 * it.
 */
#include "VarneloApp/support/CancellationState.hpp"

#include <utility>

namespace varnelo {

bool CancellationState::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void CancellationState::cancel() {
    // The handlers are taken out under the lock and run after it is released, so a handler may
    // call `add`, `remove` or `isCancelled` without deadlocking.
    std::map<std::uint64_t, Handler> handlers;
    {
        std::lock_guard lock(mutex_);
        // A second `cancel` returns here, so each handler runs at most once.
        if (cancelled_) return;
        cancelled_ = true;
        handlers.swap(handlers_);
    }
    for (auto& entry : handlers) entry.second();
}

std::uint64_t CancellationState::add(Handler handler) {
    {
        std::lock_guard lock(mutex_);
        // After cancellation `handlers_` stays empty, and a late handler runs at once on the
        // caller's thread with id 0 returned.
        if (!cancelled_) {
            // Ids start at 1, which keeps 0 free to mean "not registered".
            const std::uint64_t id = nextID_++;
            handlers_.emplace(id, std::move(handler));
            return id;
        }
    }
    handler();
    return 0;
}

void CancellationState::remove(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    handlers_.erase(id);
}

}  // namespace varnelo
