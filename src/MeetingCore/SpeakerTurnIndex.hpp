#pragma once

#include "MeetingCore/AudioSource.hpp"
#include "MeetingCore/SpeakerTurn.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varnelo {

// Finds, for a moment on one track, the single speaker turn that covers it, in logarithmic
// time: a three-hour meeting has thousands of segments and thousands of turns, and a scan of
// every turn per segment would cost more than reading the transcript. The turns are cut into
// elementary intervals between all their start and end times; each interval knows how many
// turns cover it and, when that is exactly one, which.
class SpeakerTurnIndex {
public:
    // Keeps a reference to `turns`, which must outlive the index.
    explicit SpeakerTurnIndex(const std::vector<SpeakerTurn>& turns);

    // The speaker of the one turn of `source` with start ≤ time < end (a turn without a source
    // belongs to the meeting track); no value when no turn or several turns cover the time,
    // even turns of the same speaker.
    std::optional<std::string> speakerAt(AudioSource source, double time) const;

private:
    struct Track {
        // Ascending, distinct: every start and end time of the track's turns.
        std::vector<double> boundaries;
        // For the interval from boundaries[k] up to boundaries[k + 1]: the index of the only
        // turn that covers it, or -1 when none or several do.
        std::vector<std::int64_t> soleTurn;
    };

    static Track trackIndex(const std::vector<SpeakerTurn>& turns, AudioSource source);

    const std::vector<SpeakerTurn>& turns_;
    std::array<Track, 2> tracks_;
};

}  // namespace varnelo
