#pragma once

#include "speechlib/SpeakerInterval.hpp"
#include "speechlib/SpeechSegmenter.hpp"

#include <cstdint>
#include <vector>

namespace varnelo::speech {

// Gives each speech segment a speaker. A segment of at least one second joins the nearest
// known voice when it is close enough (or the speaker limit is reached) and refines that
// voice; otherwise it starts a new speaker. Shorter segments are too unreliable to start or
// change a voice: the rest of a cut speech stays with the speaker before the cut, others join
// the nearest voice, and all wait while no voice is known yet. Speaker numbers count from 0 in
// order of first appearance and never change.
class SpeakerClustering {
public:
    // A threshold of `distance` between mean coefficients (scaled per coefficient); a limit of
    // -1 allows any number of speakers.
    SpeakerClustering(double threshold, std::int32_t maxSpeakers);

    // The intervals decided by this segment, in time order (waiting short segments included).
    std::vector<SpeakerInterval> add(const SpeechSegment& segment);
    // At the end of the stream: short segments still waiting belong to the only voice heard.
    std::vector<SpeakerInterval> flush();

    static double distance(const SpeechSegment::Coefficients& left, const SpeechSegment::Coefficients& right);

private:
    struct Voice {
        SpeechSegment::Coefficients centre{};
        double weight = 0;
    };

    std::int32_t nearest(const SpeechSegment::Coefficients& coefficients) const;
    std::int32_t assignShort(const SpeechSegment& segment) const;
    std::int32_t assignLong(const SpeechSegment& segment);
    void decideWaiting(std::vector<SpeakerInterval>& decided);

    double threshold_;
    std::int32_t maxSpeakers_;
    std::vector<Voice> voices_;
    std::vector<SpeechSegment> waiting_;
    std::int32_t lastSpeaker_ = -1;
};

}  // namespace varnelo::speech
