#pragma once

#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/Uuid.hpp"

#include <string>
#include <string_view>

namespace varnelo {

// One job of the shared queue, as enqueued and as claimed.
struct WorkItem {
    // The only kind the system enqueues: one transcription window.
    static constexpr std::string_view transcribeKind = "transcribe";

    // Unique in the queue; for transcription jobs the window id.
    std::string id;
    Uuid sessionID;
    std::string kind;
    // The job's input as JSON text; for transcription jobs the window's JSON with sorted keys.
    std::string payloadJSON;

    bool operator==(const WorkItem&) const = default;

    Json toJson() const;
    static WorkItem fromJson(const Json& json);
};

}  // namespace varnelo
