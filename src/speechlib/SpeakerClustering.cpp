/*
 * Assigns speakers online: each add call returns only the intervals it can settle, in time order.
 * Segments of at least one second drive the voice model, because assignLong picks or creates a
 * voice and moves its centre as a frame-weighted mean. Shorter segments only read voices, and
 * before any voice exists they queue in waiting_ until the next long segment or flush.
 * lastSpeaker_ carries the previous decision so that the remainder of a cut keeps its speaker.
 */
#include "speechlib/SpeakerClustering.hpp"

#include <cmath>
#include <limits>

namespace varnelo::speech {

namespace {

constexpr double shortestVoiceSeconds = 1.0;

// Spread of each coefficient's mean over the segments of one voice (measured on synthetic
// voices, rounded); dividing by it weighs the coefficients alike, so the threshold reads as
// "this many spreads apart".
constexpr SpeechSegment::Coefficients coefficientSpread = {4.5, 3.2, 3.4, 2.1, 1.0, 1.5, 1.0, 1.0, 1.0, 1.0, 0.6, 0.7};

SpeakerInterval intervalOf(const SpeechSegment& segment, std::int32_t speaker) {
    return {segment.startSeconds(), segment.endSeconds(), speaker};
}

}  // namespace

SpeakerClustering::SpeakerClustering(double threshold, std::int32_t maxSpeakers)
    : threshold_(threshold), maxSpeakers_(maxSpeakers) {}

double SpeakerClustering::distance(const SpeechSegment::Coefficients& left, const SpeechSegment::Coefficients& right) {
    double sum = 0;
    for (std::size_t k = 0; k < left.size(); ++k) {
        const double difference = (left[k] - right[k]) / coefficientSpread[k];
        sum += difference * difference;
    }
    // Root mean square of the scaled differences: a difference of 9 in the first coefficient alone
    // contributes (9/4.5)² = 4, which is divided by the coefficient count before the square root.
    return std::sqrt(sum / static_cast<double>(left.size()));
}

std::int32_t SpeakerClustering::nearest(const SpeechSegment::Coefficients& coefficients) const {
    // With no voices this stays -1; the strict comparison keeps the lower-numbered voice on a tie.
    std::int32_t best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t voice = 0; voice < voices_.size(); ++voice) {
        const double candidate = distance(coefficients, voices_[voice].centre);
        if (candidate < bestDistance) {
            bestDistance = candidate;
            best = static_cast<std::int32_t>(voice);
        }
    }
    return best;
}

std::int32_t SpeakerClustering::assignLong(const SpeechSegment& segment) {
    std::int32_t speaker = nearest(segment.meanCoefficients);
    // A limit of -1 is never full; once the limit is reached, a distant segment joins its nearest
    // voice instead of opening one.
    const bool full = maxSpeakers_ >= 0 && static_cast<std::int64_t>(voices_.size()) >= maxSpeakers_;
    if (speaker < 0 || (!full && distance(segment.meanCoefficients, voices_[speaker].centre) >= threshold_)) {
        voices_.push_back({segment.meanCoefficients, 0});
        speaker = static_cast<std::int32_t>(voices_.size() - 1);
    }
    Voice& voice = voices_[speaker];
    const double weight = static_cast<double>(segment.speechFrames);
    for (std::size_t k = 0; k < voice.centre.size(); ++k) {
        // Example: a centre of 1.0 with weight 200 and a segment mean of 4.0 over 100 frames give
        // (200 + 400) / 300 = 2.0. A new voice has weight 0, so its centre becomes the segment
        // mean.
        voice.centre[k] = (voice.centre[k] * voice.weight + segment.meanCoefficients[k] * weight) / (voice.weight + weight);
    }
    voice.weight += weight;
    return speaker;
}

std::int32_t SpeakerClustering::assignShort(const SpeechSegment& segment) const {
    // continuesCut only follows lastSpeaker_ once a speaker has been decided; otherwise the
    // nearest voice is used.
    return segment.continuesCut && lastSpeaker_ >= 0 ? lastSpeaker_ : nearest(segment.meanCoefficients);
}

void SpeakerClustering::decideWaiting(std::vector<SpeakerInterval>& decided) {
    for (const SpeechSegment& segment : waiting_) {
        lastSpeaker_ = assignShort(segment);
        decided.push_back(intervalOf(segment, lastSpeaker_));
    }
    waiting_.clear();
}

std::vector<SpeakerInterval> SpeakerClustering::add(const SpeechSegment& segment) {
    std::vector<SpeakerInterval> decided;
    if (segment.seconds() < shortestVoiceSeconds) {
        if (voices_.empty()) {
            waiting_.push_back(segment);
        } else {
            lastSpeaker_ = assignShort(segment);
            decided.push_back(intervalOf(segment, lastSpeaker_));
        }
        return decided;
    }
    // Waiting segments come first in time, but only the voice this segment starts or refines
    // can place them.
    const std::int32_t speaker = assignLong(segment);
    // Runs after assignLong so that waiting segments can see the voice just created; each of them
    // sets lastSpeaker_, which the long segment then overrides.
    decideWaiting(decided);
    lastSpeaker_ = speaker;
    decided.push_back(intervalOf(segment, speaker));
    return decided;
}

std::vector<SpeakerInterval> SpeakerClustering::flush() {
    std::vector<SpeakerInterval> decided;
    if (!waiting_.empty() && voices_.empty()) {
        // When only short segments were heard, the first one seeds a voice of weight 0, so every
        // waiting segment gets speaker 0.
        voices_.push_back({waiting_.front().meanCoefficients, 0});
    }
    decideWaiting(decided);
    return decided;
}

}  // namespace varnelo::speech
