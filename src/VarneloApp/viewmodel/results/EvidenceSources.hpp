#pragma once

#include "MeetingCore/TranscriptDocument.hpp"
#include "MeetingCore/TranscriptSegment.hpp"
#include "MeetingCore/Uuid.hpp"

#include <functional>
#include <string>
#include <vector>

namespace varnelo {

// The transcript passages a summary point cites, as its evidence sheet lists them.
class EvidenceSources {
public:
    // One cited segment: "<time stamp> · <speaker>" and its text as the transcript shows it.
    struct Passage {
        std::string caption;
        std::string text;
    };
    using Timestamp = std::function<std::string(double seconds)>;

    // The segments of the shown transcript whose id is among `ids`, in transcript order (not
    // in the order cited), each once; ids that name no segment are left out. None without a
    // transcript.
    static std::vector<const TranscriptSegment*> segments(const TranscriptDocument* document,
                                                          const std::vector<Uuid>& ids);
    static std::vector<Passage> passages(const TranscriptDocument* document, const std::vector<Uuid>& ids,
                                         const Timestamp& timestamp);
};

}  // namespace varnelo
