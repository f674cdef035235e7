#pragma once

#include "MeetingCore/JsonCoding.hpp"

#include <optional>
#include <string>
#include <vector>

namespace varnelo {

// One point of a model answer exactly as the model wrote it, before its source ids are mapped
// and its evidence is checked. Also the form in which accepted points are cached and handed to
// a merge round.
struct RawBullet {
    std::string text;
    // Source ids such as "s12"; reading accepts any number, the checks come later.
    std::vector<std::string> ids;
    // A missing key and null both mean no value; no value is left out when written.
    std::optional<std::string> owner;
    std::optional<std::string> dueDate;

    bool operator==(const RawBullet&) const = default;

    Json toJson() const;
    static RawBullet fromJson(const Json& json);
};

}  // namespace varnelo
