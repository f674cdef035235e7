#pragma once

#include <cstdint>
#include <memory>

namespace varnelo {

class CancellationState;

// Keeps a cancellation handler registered for its own lifetime. A handler that is already
// running on another thread when the registration ends still runs to its end, so handlers
// should only hand work on (post a task), never touch state owned by the registering code.
class CancellationRegistration {
public:
    CancellationRegistration() = default;
    CancellationRegistration(std::weak_ptr<CancellationState> state, std::uint64_t id);
    CancellationRegistration(CancellationRegistration&& other) noexcept;
    CancellationRegistration& operator=(CancellationRegistration&& other) noexcept;
    ~CancellationRegistration();

    // Unregisters the handler now.
    void reset();

private:
    std::weak_ptr<CancellationState> state_;
    std::uint64_t id_ = 0;
};

}  // namespace varnelo
