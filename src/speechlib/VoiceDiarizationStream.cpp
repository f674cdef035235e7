/*
 * Runs pushed samples through the shared analyzer, the segmenter and the clustering one
 * overlapping frame at a time, and merges the intervals they decide into intervals_. pending_
 * keeps only the samples a later frame still needs, and finish() drains the segmenter before the
 * clustering.
 */
#include "speechlib/VoiceDiarizationStream.hpp"

namespace varnelo::speech {

namespace {

constexpr std::size_t frameStep = 160;  // 10 ms
// Pieces of one segment that a cut split, or speech around a very short pause, read as one
// interval; longer pauses close a segment anyway.
constexpr double joiningGapSeconds = 0.3;

}  // namespace

VoiceDiarizationStream::VoiceDiarizationStream(std::shared_ptr<const CepstralAnalyzer> analyzer, double threshold,
                                               std::int32_t maxSpeakers)
    : analyzer_(std::move(analyzer)), clustering_(threshold, maxSpeakers) {}

void VoiceDiarizationStream::push(std::span<const float> samples) {
    pending_.insert(pending_.end(), samples.begin(), samples.end());
    // Frame starts move by 160 samples, but each frame reads frameLength samples, so the tail
    // after the last full frame waits for the next push.
    while (pending_.size() - consumed_ >= CepstralAnalyzer::frameLength) {
        const std::span<const float, CepstralAnalyzer::frameLength> frame(pending_.data() + consumed_,
                                                                          CepstralAnalyzer::frameLength);
        take(segmenter_.add(analyzer_->analyze(frame)));
        consumed_ += frameStep;
    }
    // Everything before the next frame start is dropped and consumed_ is reset, so it stays an
    // index into the trimmed buffer.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(consumed_));
    consumed_ = 0;
}

void VoiceDiarizationStream::finish() {
    take(segmenter_.flush());
    // The segmenter's last segment must reach the clustering before the clustering's flush settles
    // the waiting short segments.
    report(clustering_.flush());
    pending_.clear();
    pending_.shrink_to_fit();
}

void VoiceDiarizationStream::take(const std::optional<SpeechSegment>& closed) {
    if (closed) {
        report(clustering_.add(*closed));
    }
}

void VoiceDiarizationStream::report(const std::vector<SpeakerInterval>& decided) {
    for (const SpeakerInterval& interval : decided) {
        // Example: speaker 0 at 1.0–3.0 s followed by speaker 0 at 3.2–4.0 s merge into 1.0–4.0 s;
        // a gap of 0.3 s or a different speaker starts a new interval.
        if (!intervals_.empty() && intervals_.back().speaker == interval.speaker &&
            interval.startSeconds - intervals_.back().endSeconds < joiningGapSeconds) {
            intervals_.back().endSeconds = std::max(intervals_.back().endSeconds, interval.endSeconds);
        } else {
            intervals_.push_back(interval);
        }
    }
}

}  // namespace varnelo::speech
