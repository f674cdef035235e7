#pragma once

#include "MeetingCore/AudioChunk.hpp"

#include <cstdint>
#include <vector>

namespace varnelo {

// Where the chunks of one window lie in the joined buffer the recogniser hears, so that a time
// measured from the buffer's first sample can be placed back on the recording's time line. The
// buffer leaves out the small gaps between chunks; the mapping puts them back.
class WordTimeline {
public:
    // Adds the next chunk; `precedingSamples` is the number of samples before it in the buffer.
    void append(const AudioChunk& chunk, std::int64_t precedingSamples);

    // The recording time of `seconds` (from the buffer's first sample): measured from the start
    // of the last chunk that begins at or before it (the first chunk for a negative time or one
    // that is no number), and never past that chunk's end.
    double recordingTime(double seconds) const;

private:
    struct Piece {
        double offsetSeconds;
        AudioChunk chunk;
    };
    std::vector<Piece> pieces_;
};

}  // namespace varnelo
