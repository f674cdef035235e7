#pragma once

#include "VarneloApp/support/ChangeObservers.hpp"

#include <array>
#include <cstddef>
#include <utility>

namespace varnelo {

// The observers of a state split into change groups (an enum counting from zero), so a view
// subscribes to what it shows and redraws only for that. Single-threaded like ChangeObservers.
template <class Group, std::size_t Count>
class ChangeGroups {
public:
    [[nodiscard]] ChangeObservers::Subscription observe(Group group, ChangeObservers::Observer observer) {
        return observers_.at(static_cast<std::size_t>(group)).subscribe(std::move(observer));
    }

    void notify(Group group) const { observers_.at(static_cast<std::size_t>(group)).notify(); }

private:
    std::array<ChangeObservers, Count> observers_;
};

}  // namespace varnelo
