#pragma once

#include "speechlib/CepstralAnalyzer.hpp"
#include "speechlib/DiarizationStream.hpp"
#include "speechlib/SpeakerClustering.hpp"
#include "speechlib/SpeechSegmenter.hpp"

#include <memory>

namespace varnelo::speech {

// The built-in diarization of one stream: frames of 25 ms every 10 ms, speech segments, and
// a speaker per segment. Each frame is computed from the same samples whatever the sizes of
// the pushed pieces, so the intervals do not depend on them.
class VoiceDiarizationStream final : public DiarizationStream {
public:
    VoiceDiarizationStream(std::shared_ptr<const CepstralAnalyzer> analyzer, double threshold, std::int32_t maxSpeakers);

    void push(std::span<const float> samples) override;
    void finish() override;
    const std::vector<SpeakerInterval>& intervals() const override { return intervals_; }

private:
    void report(const std::vector<SpeakerInterval>& decided);
    void take(const std::optional<SpeechSegment>& closed);

    std::shared_ptr<const CepstralAnalyzer> analyzer_;
    SpeechSegmenter segmenter_;
    SpeakerClustering clustering_;
    std::vector<float> pending_;  // samples not yet past every frame that needs them
    std::size_t consumed_ = 0;    // start of the next frame within pending_
    std::vector<SpeakerInterval> intervals_;
};

}  // namespace varnelo::speech
