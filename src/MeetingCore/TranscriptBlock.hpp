#pragma once

#include "MeetingCore/TranscriptSegment.hpp"
#include "MeetingCore/TranscriptSpeakerKey.hpp"
#include "MeetingCore/Uuid.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace varnelo {

// A run of consecutive segments of one speaker as the transcript shows it, made only by
// `TranscriptLayout::blocks`: never empty.
struct TranscriptBlock {
    TranscriptSpeakerKey speaker;
    // The speaker's place among the document's speakers in order of first appearance, from 0.
    std::int64_t colorIndex = 0;
    std::vector<TranscriptSegment> segments;
    // The segments' wording joined by blanks, with "\n\n" between paragraphs.
    std::string text;

    // Identifies the block in lists: the id of its first segment, unique within one layout.
    const Uuid& id() const { return segments.front().id; }
    // The segment a correction of the block is stored against.
    const TranscriptSegment& firstSegment() const { return segments.front(); }
};

}  // namespace varnelo
