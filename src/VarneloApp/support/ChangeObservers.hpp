#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace varnelo {

// The views that redraw when an observable object changes. Single-threaded: subscribe,
// notify and unsubscribe happen on the object's thread (the main thread).
class ChangeObservers {
public:
    using Observer = std::function<void()>;

    // Keeps one observer subscribed for its own lifetime; it may outlive the observed object.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(std::weak_ptr<std::map<std::uint64_t, Observer>> observers, std::uint64_t id)
            : observers_(std::move(observers)), id_(id) {}
        Subscription(Subscription&& other) noexcept = default;
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { reset(); }

        void reset();

    private:
        std::weak_ptr<std::map<std::uint64_t, Observer>> observers_;
        std::uint64_t id_ = 0;
    };

    [[nodiscard]] Subscription subscribe(Observer observer);
    // Calls every observer subscribed now; an observer may unsubscribe itself or others.
    void notify() const;

private:
    std::shared_ptr<std::map<std::uint64_t, Observer>> observers_ = std::make_shared<std::map<std::uint64_t, Observer>>();
    std::uint64_t nextID_ = 1;
};

}  // namespace varnelo
