#pragma once

#include "MeetingCore/Uuid.hpp"

#include <string>
#include <string_view>

namespace varnelo {

// The plain text a meeting row carries when it is dragged: "varnelo:" directly followed by the
// meeting's canonical upper-case id, 44 characters, nothing around it. A project takes it
// through RecorderViewModel::moveMeeting, which accepts exactly this form.
struct MeetingDragPayload {
    static constexpr std::string_view prefix = "varnelo:";

    static std::string of(const Uuid& meeting) { return std::string(prefix) + meeting.text(); }
};

}  // namespace varnelo
