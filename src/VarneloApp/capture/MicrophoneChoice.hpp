#pragma once

#include "MeetingCore/JsonCoding.hpp"

#include <string>

namespace varnelo {

// One microphone of the picker: the sound server's source name as `id` (what a recording asks
// for) and its description as `name` (what the user reads). Nothing stores it; its JSON form
// has exactly the keys "id" and "name".
struct MicrophoneChoice {
    std::string id;
    std::string name;

    bool operator==(const MicrophoneChoice&) const = default;

    Json toJson() const;
    static MicrophoneChoice fromJson(const Json& json);
};

}  // namespace varnelo
