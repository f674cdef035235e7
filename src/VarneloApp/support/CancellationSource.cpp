/*
 * Creates one shared CancellationState and gives it to every token it makes, so a single `cancel`
 * on the source reaches all of those tokens and their handlers.
 */
#include "VarneloApp/support/CancellationSource.hpp"

#include "VarneloApp/support/CancellationState.hpp"

namespace varnelo {

// Each source built this way gets a new state; only copies of it share that state.
CancellationSource::CancellationSource() : state_(std::make_shared<CancellationState>()) {}

void CancellationSource::cancel() const { state_->cancel(); }

bool CancellationSource::isCancelled() const { return state_->isCancelled(); }

CancellationToken CancellationSource::token() const { return CancellationToken(state_); }

}  // namespace varnelo
