#pragma once

#include "MeetingCore/AudioInputSelection.hpp"
#include "MeetingCore/JsonCoding.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace varnelo {

// One entry of the meeting-source picker: a running application whose sound can be recorded,
// or one of the two fixed entries (no meeting audio, the whole system's output).
struct CaptureApplication {
    static constexpr std::int32_t offID = AudioInputSelection::disabledApplicationPID;
    static constexpr std::int32_t systemOutputID = -1;

    // The process id of the application; `offID` or `systemOutputID` for the fixed entries.
    std::int32_t id = 0;
    std::string name;
    // The application's process binary (empty when the sound server does not know it), or a
    // fixed identifier for the two fixed entries.
    std::string bundleID;

    // "Aus": no meeting audio.
    static const CaptureApplication& off();
    // "Gesamter Systemton": everything the default output plays.
    static const CaptureApplication& systemOutput();

    // 0 for web browsers, 1 for meeting and team-chat applications, 2 for anything else.
    int priority() const;

    bool operator==(const CaptureApplication&) const = default;

    Json toJson() const;
    static CaptureApplication fromJson(const Json& json);
};

}  // namespace varnelo

// Covers all three fields, so entries that compare equal hash equal.
template <>
struct std::hash<varnelo::CaptureApplication> {
    std::size_t operator()(const varnelo::CaptureApplication& entry) const noexcept;
};
