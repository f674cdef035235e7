#pragma once

#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/Uuid.hpp"

#include <string>

namespace varnelo {

// A project that groups meetings in the library. The app gives a new one a random id and the
// trimmed name; the library refuses a blank name on its next update.
struct MeetingProject {
    Uuid id;
    std::string name;

    bool operator==(const MeetingProject&) const = default;

    Json toJson() const;
    static MeetingProject fromJson(const Json& json);
};

}  // namespace varnelo
