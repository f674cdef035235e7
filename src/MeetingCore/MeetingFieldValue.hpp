#pragma once

#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/Uuid.hpp"

#include <string>

namespace varnelo {

// The value of one custom field in one meeting. Its id is the id of the definition it fills;
// its name is the definition's name when the value was last resolved, so a value whose
// definition was deleted goes on showing under that name.
struct MeetingFieldValue {
    Uuid id;
    std::string name;
    std::string value;

    bool operator==(const MeetingFieldValue&) const = default;

    Json toJson() const;
    static MeetingFieldValue fromJson(const Json& json);
};

}  // namespace varnelo
