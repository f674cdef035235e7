#pragma once

#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/RecordingClock.hpp"

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace varnelo {

// How the transcript prints a recording time; a user preference kept by its stored name.
enum class TranscriptTimestampMode {
    elapsed,  // time since the start of the recording, "01:02:03"
    clock,    // time of day at which the moment was recorded, in the recording's zone
};

template <>
struct StoredNames<TranscriptTimestampMode> {
    static constexpr std::array entries{
        std::pair{TranscriptTimestampMode::elapsed, std::string_view("elapsed")},
        std::pair{TranscriptTimestampMode::clock, std::string_view("clock")},
    };
};

// Prints `seconds` of recording time; negative and non-finite times print as 0. Never fails.
std::string format(TranscriptTimestampMode mode, double seconds, const RecordingClock& recording);

}  // namespace varnelo
