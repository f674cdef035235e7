#pragma once

#include "speechlib/CepstralAnalyzer.hpp"
#include "speechlib/Diarizer.hpp"

namespace varnelo::speech {

// The built-in diarizer. A `kind=diar` file may set `threshold=<distance>` (default 2.5): how
// far apart two voices must be to count as two speakers.
class VoiceDiarizer final : public Diarizer {
public:
    static constexpr double defaultThreshold = 2.5;

    VoiceDiarizer(double threshold, std::int32_t maxSpeakers);
    static std::unique_ptr<VoiceDiarizer> from(const ModelFile& file, std::int32_t maxSpeakers);

    std::unique_ptr<DiarizationStream> openStream() const override;

private:
    std::shared_ptr<const CepstralAnalyzer> analyzer_;
    double threshold_;
    std::int32_t maxSpeakers_;
};

}  // namespace varnelo::speech
