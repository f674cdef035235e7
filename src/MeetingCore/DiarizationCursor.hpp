#pragma once

#include "MeetingCore/AudioChunk.hpp"
#include "MeetingCore/AudioSource.hpp"
#include "MeetingCore/Uuid.hpp"

#include <cstdint>
#include <optional>
#include <set>

namespace varnelo {

// Joins one track's chunks into the one continuous 16 kHz stream the diarization consumes.
// Chunks may leave gaps or overlap slightly; for each chunk, taken in start order, the cursor
// tells how much silence to feed before it or how many of its first samples to leave out, or
// that it was fed already. It only computes: the caller feeds `silenceSamples` zeros, then the
// chunk's samples without the first `dropSamples` (all, when the chunk is shorter), and then
// calls `commit`. A plain value for one thread, never stored.
class DiarizationCursor {
public:
    // How one chunk joins the stream; at most one of the two is greater than 0.
    struct Input {
        std::int64_t silenceSamples = 0;
        std::int64_t dropSamples = 0;
        bool operator==(const Input&) const = default;
    };

    // The widest overlap with the stream fed so far that is still cut off instead of refused.
    static constexpr double overlapToleranceSeconds = 0.05;
    // No chunk of a recording starts later than 24 hours.
    static constexpr double latestStartSeconds = 86'400;

    // At position 0 with nothing fed.
    explicit DiarizationCursor(AudioSource source);

    AudioSource source() const noexcept { return source_; }
    // Seconds on the recording's axis up to which the stream has been fed; never decreases.
    double position() const noexcept { return position_; }
    const std::set<Uuid>& fedIDs() const noexcept { return fedIDs_; }

    // How `chunk` joins the stream, or no value when it was fed already. Changes nothing.
    // Fails with the chunk's own check (AudioChunk::validate), MeetingError invalidData "Falsche
    // Tonspur für Sprechererkennung." for a chunk of the other track (even one already fed),
    // or "Ungültige Diarisierungszeitachse." for a start after 24 hours or more than 0.05 s
    // before `position`.
    std::optional<Input> input(const AudioChunk& chunk) const;

    // Records the chunk as fed and moves `position` to its end unless it is already further.
    // Checks nothing and never fails.
    void commit(const AudioChunk& chunk);

private:
    AudioSource source_;
    double position_ = 0;
    std::set<Uuid> fedIDs_;
};

}  // namespace varnelo
