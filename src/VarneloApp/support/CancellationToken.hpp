#pragma once

#include "VarneloApp/support/CancellationRegistration.hpp"

#include <functional>
#include <memory>

namespace varnelo {

class CancellationState;

// The read side of a cancellation request: asynchronous operations poll it at their
// checkpoints or register a handler. A default token is never cancelled.
class CancellationToken {
public:
    CancellationToken() = default;
    explicit CancellationToken(std::shared_ptr<CancellationState> state);

    bool isCancelled() const;
    // The handler runs once, on the thread that cancels, or at once on this thread when the
    // token is already cancelled. It stays registered while the registration lives.
    [[nodiscard]] CancellationRegistration onCancel(std::function<void()> handler) const;

private:
    std::shared_ptr<CancellationState> state_;
};

}  // namespace varnelo
