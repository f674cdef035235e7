#pragma once

#include <string>

namespace varnelo {

// One line of a picker on the new-meeting screen: a choice with its value, or the title of a
// section of choices (which cannot be chosen).
template <class Value>
struct PickerEntry {
    std::string text;
    Value value{};
    bool section = false;

    bool operator==(const PickerEntry&) const = default;
};

}  // namespace varnelo
