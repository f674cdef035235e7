#pragma once

#include "MeetingCore/JsonCoding.hpp"

#include <string>

namespace varnelo {

// One transcript segment as the model sees it in a summary prompt.
struct SummarySource {
    std::string id;       // "s7"
    std::string speaker;  // the speaker label shown in the transcript
    std::string text;     // complete

    Json toJson() const { return {{"id", id}, {"speaker", speaker}, {"text", text}}; }
};

}  // namespace varnelo
