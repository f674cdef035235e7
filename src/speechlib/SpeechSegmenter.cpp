#include "speechlib/SpeechSegmenter.hpp"

#include <algorithm>

namespace varnelo::speech {

namespace {

constexpr double frameSeconds = 0.01;
constexpr double frameLengthSeconds = 0.025;
constexpr std::size_t framesToOpen = 3;
constexpr std::int64_t silentFramesToClose = 30;
constexpr std::int64_t longestSegmentFrames = 300;

// The noise floor follows a quieter frame at once and a louder one slowly (1 dB per second),
// so speech does not lift it but a noisier room does, within seconds.
constexpr double floorRisePerFrame = 0.01;
constexpr double quietestFloor = -90.0;
constexpr double speechAboveFloor = 12.0;
// Quieter than this is never speech, whatever the floor: digital silence has no floor.
constexpr double quietestSpeech = -60.0;

}  // namespace

double SpeechSegment::startSeconds() const { return static_cast<double>(firstFrame) * frameSeconds; }

double SpeechSegment::endSeconds() const {
    return static_cast<double>(lastFrame) * frameSeconds + frameLengthSeconds;
}

SpeechSegmenter::SpeechSegmenter() : noiseFloor_(quietestFloor) {}

bool SpeechSegmenter::isSpeech(double levelDecibels) {
    const double level = std::max(levelDecibels, quietestFloor);
    noiseFloor_ = level < noiseFloor_ ? level : noiseFloor_ + floorRisePerFrame;
    return level > quietestSpeech && level > noiseFloor_ + speechAboveFloor;
}

void SpeechSegmenter::include(Open& open, const CepstralAnalyzer::Frame& frame, std::int64_t index) {
    for (std::size_t k = 0; k < frame.coefficients.size(); ++k) {
        open.sums[k] += frame.coefficients[k];
    }
    if (open.segment.speechFrames++ == 0) {
        open.segment.firstFrame = index;
    }
    open.segment.lastFrame = index;
    open.silentFrames = 0;
}

std::optional<SpeechSegment> SpeechSegmenter::add(const CepstralAnalyzer::Frame& frame) {
    const std::int64_t index = nextFrame_++;
    const bool speech = isSpeech(frame.levelDecibels);
    if (!open_) {
        if (!speech) {
            speechRun_.clear();
            return std::nullopt;
        }
        speechRun_.push_back(frame);
        if (speechRun_.size() < framesToOpen) {
            return std::nullopt;
        }
        Open opened;
        std::int64_t runIndex = index - static_cast<std::int64_t>(framesToOpen) + 1;
        for (const CepstralAnalyzer::Frame& earlier : speechRun_) {
            include(opened, earlier, runIndex++);
        }
        speechRun_.clear();
        open_ = opened;
        return std::nullopt;
    }
    if (!speech) {
        return ++open_->silentFrames >= silentFramesToClose ? close() : std::nullopt;
    }
    include(*open_, frame, index);
    if (index - open_->segment.firstFrame + 1 < longestSegmentFrames) {
        return std::nullopt;
    }
    // A cut: the speech goes on in a new segment from its next speech frame.
    std::optional<SpeechSegment> cut = close();
    open_ = Open{};
    open_->segment.continuesCut = true;
    return cut;
}

std::optional<SpeechSegment> SpeechSegmenter::flush() { return close(); }

std::optional<SpeechSegment> SpeechSegmenter::close() {
    if (!open_ || open_->segment.speechFrames == 0) {
        open_.reset();
        return std::nullopt;
    }
    SpeechSegment segment = open_->segment;
    for (std::size_t k = 0; k < segment.meanCoefficients.size(); ++k) {
        segment.meanCoefficients[k] = open_->sums[k] / static_cast<double>(segment.speechFrames);
    }
    open_.reset();
    return segment;
}

}  // namespace varnelo::speech
