/*
 * A thin read view over a shared CancellationState. A token without state is never cancelled and
 * accepts handlers without running them.
 */
#include "VarneloApp/support/CancellationToken.hpp"

#include "VarneloApp/support/CancellationState.hpp"

#include <utility>

namespace varnelo {

CancellationToken::CancellationToken(std::shared_ptr<CancellationState> state) : state_(std::move(state)) {}

// A default token has no state and therefore always reads as not cancelled.
bool CancellationToken::isCancelled() const { return state_ && state_->isCancelled(); }

CancellationRegistration CancellationToken::onCancel(std::function<void()> handler) const {
    // Without a state the handler is discarded and never runs, and the empty registration removes
    // nothing.
    if (!state_) return {};
    return {state_, state_->add(std::move(handler))};
}

}  // namespace varnelo
