#pragma once

#include "MeetingCore/AudioSource.hpp"
#include "MeetingCore/TranscriptSegment.hpp"
#include "MeetingCore/TranscriptWord.hpp"

#include <vector>

namespace varnelo {

// Groups a window's recognised words, in the recogniser's order, into transcript segments: a
// segment ends before a pause of more than 0.7 seconds, once it spans 4 seconds, and after a
// word ending in ".", "!" or "?". A segment's text is its words joined by single spaces and
// trimmed; a segment whose text is blank is dropped. Segments get a new random id and no
// speaker (speakers come from the diarization).
class SegmentBuilder {
public:
    static constexpr double pauseSeconds = 0.7;
    static constexpr double longestSeconds = 4.0;

    explicit SegmentBuilder(AudioSource source);

    void add(const TranscriptWord& word);
    // Closes the last group and returns every segment made.
    std::vector<TranscriptSegment> finish();

private:
    void seal();

    AudioSource source_;
    std::vector<TranscriptWord> group_;
    std::vector<TranscriptSegment> segments_;
};

}  // namespace varnelo
