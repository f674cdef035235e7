#pragma once

#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/TranscriptSegment.hpp"

#include <string>
#include <vector>

namespace varnelo {

// What a summary or an automatic title can depend on: the segments as the user sees them
// (speakers assigned, corrections applied, in document order) and the speaker label shown for
// each, `labels[i]` belonging to `segments[i]`. Only ever encoded, to be hashed; never stored.
struct NamedTranscript {
    std::vector<TranscriptSegment> segments;
    std::vector<std::string> labels;

    // {"labels":[…],"segments":[…]}; written with sorted keys like every JSON of the system.
    Json toJson() const;
};

}  // namespace varnelo
