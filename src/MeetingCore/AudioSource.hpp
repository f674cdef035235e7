#pragma once

#include "MeetingCore/JsonCoding.hpp"

#include <array>
#include <string_view>
#include <utility>

namespace varnelo {

// The two tracks of a recording. Stored by name ("microphone", "meeting"), also inside file
// names and identifiers. Everything that walks all tracks walks `allCases<AudioSource>()`:
// microphone first, then meeting. `fromStoredName<AudioSource>` matches case-sensitively.
enum class AudioSource { microphone, meeting };

template <>
struct StoredNames<AudioSource> {
    static constexpr std::array entries{std::pair{AudioSource::microphone, std::string_view("microphone")},
                                        std::pair{AudioSource::meeting, std::string_view("meeting")}};
};

}  // namespace varnelo
