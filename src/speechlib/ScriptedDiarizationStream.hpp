#pragma once

#include "speechlib/DiarizationScript.hpp"
#include "speechlib/DiarizationStream.hpp"

#include <memory>

namespace varnelo::speech {

// A stream of a scripted diarizer: it counts the audio pushed and reports the script's
// intervals as that audio reaches them.
class ScriptedDiarizationStream final : public DiarizationStream {
public:
    explicit ScriptedDiarizationStream(std::shared_ptr<const DiarizationScript> script) : script_(std::move(script)) {}

    void push(std::span<const float> samples) override;
    void finish() override;
    const std::vector<SpeakerInterval>& intervals() const override;
    std::int64_t reportedCount() const override;

private:
    std::shared_ptr<const DiarizationScript> script_;
    std::int64_t fedSamples_ = 0;
    bool finished_ = false;
    mutable std::vector<SpeakerInterval> visible_;
};

}  // namespace varnelo::speech
