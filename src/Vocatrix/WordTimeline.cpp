/*
 * Records where each chunk starts in the joined buffer and maps buffer times back to the recording
 * through the chunk that holds them.
 */
#include "Vocatrix/WordTimeline.hpp"

#include <algorithm>
#include <stdexcept>

namespace varnelo {

void WordTimeline::append(const AudioChunk& chunk, std::int64_t precedingSamples) {
    // The offset is the preceding samples divided by the rate: 32000 samples at 16000 per second
    // give 2.0 s.
    pieces_.push_back({static_cast<double>(precedingSamples) / static_cast<double>(AudioChunk::requiredSampleRate), chunk});
}

double WordTimeline::recordingTime(double seconds) const {
    if (pieces_.empty()) throw std::logic_error("WordTimeline without chunks");
    // The search runs from the back because pieces are appended in buffer order. A NaN fails every
    // comparison, so it finds nothing.
    const auto containing = std::find_if(pieces_.rbegin(), pieces_.rend(),
                                         [&](const Piece& piece) { return piece.offsetSeconds <= seconds; });
    const Piece& piece = containing == pieces_.rend() ? pieces_.front() : *containing;
    const double within = std::max(0.0, seconds - piece.offsetSeconds);
    // For example, an offset of 2.0, a chunk start of 10.5 and a time of 2.3 give 10.8, capped at
    // the chunk's end.
    return std::min(piece.chunk.startSeconds + within, piece.chunk.endSeconds());
}

}  // namespace varnelo
