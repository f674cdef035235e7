/*
 * A move-only handle that removes its handler's id from a CancellationState when it is reset,
 * reassigned or destroyed. Id 0 means there is nothing to remove.
 */
#include "VarneloApp/support/CancellationRegistration.hpp"

#include "VarneloApp/support/CancellationState.hpp"

#include <utility>

namespace varnelo {

CancellationRegistration::CancellationRegistration(std::weak_ptr<CancellationState> state, std::uint64_t id)
    : state_(std::move(state)), id_(id) {}

CancellationRegistration::CancellationRegistration(CancellationRegistration&& other) noexcept
    : state_(std::move(other.state_)), id_(std::exchange(other.id_, 0)) {}

CancellationRegistration& CancellationRegistration::operator=(CancellationRegistration&& other) noexcept {
    if (this != &other) {
        // Releases the handler this registration held before it takes over the other's.
        reset();
        state_ = std::move(other.state_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

CancellationRegistration::~CancellationRegistration() { reset(); }

void CancellationRegistration::reset() {
    if (id_ != 0) {
        // If the state no longer exists, there is nothing to remove. Id 0 also comes from `add` on
        // an already cancelled state, whose handler has already run.
        if (const auto state = state_.lock()) state->remove(id_);
    }
    state_.reset();
    id_ = 0;
}

}  // namespace varnelo
