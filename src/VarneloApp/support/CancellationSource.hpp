#pragma once

#include "VarneloApp/support/CancellationToken.hpp"

#include <memory>

namespace varnelo {

class CancellationState;

// The owner's side of a cancellation request. Cancelling is safe from any thread and
// happens once; copies of the source share the same request.
class CancellationSource {
public:
    CancellationSource();

    void cancel() const;
    bool isCancelled() const;
    CancellationToken token() const;

private:
    std::shared_ptr<CancellationState> state_;
};

}  // namespace varnelo
