/*
 * Keeps observers in a shared map keyed by increasing ids. Each Subscription holds only a weak
 * pointer to that map and erases its id on reset, so a subscription may outlive the
 * ChangeObservers.
 */
#include "VarneloApp/support/ChangeObservers.hpp"

#include <utility>
#include <vector>

namespace varnelo {

ChangeObservers::Subscription& ChangeObservers::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        reset();
        observers_ = std::move(other.observers_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void ChangeObservers::Subscription::reset() {
    // When the map has gone with its ChangeObservers, there is nothing to erase.
    if (const auto observers = observers_.lock()) observers->erase(id_);
    observers_.reset();
}

ChangeObservers::Subscription ChangeObservers::subscribe(Observer observer) {
    const std::uint64_t id = nextID_++;
    observers_->emplace(id, std::move(observer));
    return Subscription(observers_, id);
}

void ChangeObservers::notify() const {
    // The ids are copied first so observers can subscribe or unsubscribe during the loop. An id
    // removed in the meantime is skipped by `find`, and an observer added in the meantime is not
    // called this round.
    std::vector<std::uint64_t> ids;
    for (const auto& entry : *observers_) ids.push_back(entry.first);
    for (const std::uint64_t id : ids) {
        const auto found = observers_->find(id);
        if (found != observers_->end()) {
            // The observer is copied before the call, so it stays alive even if it erases its own
            // entry.
            const Observer observer = found->second;
            observer();
        }
    }
}

}  // namespace varnelo
