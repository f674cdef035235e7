#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace varnelo {

// The state one cancellation source shares with its tokens and registrations.
class CancellationState {
public:
    using Handler = std::function<void()>;

    bool isCancelled() const;
    // Runs every registered handler once, on the calling thread, outside the lock.
    void cancel();
    // Returns 0 when the state was already cancelled: the handler has then run at once.
    std::uint64_t add(Handler handler);
    void remove(std::uint64_t id);

private:
    mutable std::mutex mutex_;
    bool cancelled_ = false;
    std::uint64_t nextID_ = 1;
    std::map<std::uint64_t, Handler> handlers_;
};

}  // namespace varnelo
