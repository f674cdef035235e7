#pragma once

#include "speechlib/CepstralAnalyzer.hpp"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>

namespace varnelo::speech {

// One stretch of speech of a stream, in frames of 10 ms from the stream's start.
struct SpeechSegment {
    std::int64_t firstFrame = 0;
    std::int64_t lastFrame = 0;  // the last frame heard as speech
    std::int64_t speechFrames = 0;
    bool continuesCut = false;  // the speech went on across a cut right before this segment
    using Coefficients = std::array<double, CepstralAnalyzer::coefficientCount>;
    Coefficients meanCoefficients{};

    double startSeconds() const;
    double endSeconds() const;
    double seconds() const { return endSeconds() - startSeconds(); }
};

// Cuts a stream of frames into speech segments: a frame is speech when it is clearly louder
// than the tracked noise floor; a segment opens after 3 speech frames in a row, closes after
// 0.3 s without speech and is cut after 3 s so that a long turn still yields segments.
class SpeechSegmenter {
public:
    SpeechSegmenter();

    // Takes the next frame; returns the segment it closed, if any.
    std::optional<SpeechSegment> add(const CepstralAnalyzer::Frame& frame);
    // Closes the open segment at the end of the stream.
    std::optional<SpeechSegment> flush();

private:
    struct Open {
        SpeechSegment segment;
        SpeechSegment::Coefficients sums{};
        std::int64_t silentFrames = 0;
    };

    bool isSpeech(double levelDecibels);
    void include(Open& open, const CepstralAnalyzer::Frame& frame, std::int64_t index);
    std::optional<SpeechSegment> close();

    std::int64_t nextFrame_ = 0;
    double noiseFloor_;
    std::deque<CepstralAnalyzer::Frame> speechRun_;  // speech frames in a row while no segment is open
    std::optional<Open> open_;
};

}  // namespace varnelo::speech
