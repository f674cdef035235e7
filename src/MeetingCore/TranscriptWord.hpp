#pragma once

#include "MeetingCore/JsonCoding.hpp"

#include <string>

namespace varnelo {

// One recognised word; times are seconds on the recording's axis. Built as
// TranscriptWord{text, startSeconds, endSeconds}; nothing is checked here.
struct TranscriptWord {
    std::string text;
    double startSeconds = 0;
    double endSeconds = 0;

    Json toJson() const;
    static TranscriptWord fromJson(const Json& json);
};

}  // namespace varnelo
