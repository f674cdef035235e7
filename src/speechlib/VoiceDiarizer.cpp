/*
 * Builds the built-in diarizer from a model file in which every key other than threshold goes to
 * failUnknownKey, and the last threshold line wins. One analyzer is made per diarizer and shared
 * by its streams; each stream gets its own segmenter and clustering, set up with the diarizer's
 * threshold and speaker limit.
 */
#include "speechlib/VoiceDiarizer.hpp"

#include "speechlib/EntryFields.hpp"
#include "speechlib/ModelFile.hpp"
#include "speechlib/VoiceDiarizationStream.hpp"

#include <cmath>

namespace varnelo::speech {

VoiceDiarizer::VoiceDiarizer(double threshold, std::int32_t maxSpeakers)
    : analyzer_(std::make_shared<const CepstralAnalyzer>()), threshold_(threshold), maxSpeakers_(maxSpeakers) {}

std::unique_ptr<VoiceDiarizer> VoiceDiarizer::from(const ModelFile& file, std::int32_t maxSpeakers) {
    double threshold = defaultThreshold;
    for (const ModelFile::Entry& entry : file.entries()) {
        if (entry.key != "threshold") {
            file.failUnknownKey(entry);
        }
        EntryFields fields(file, entry);
        threshold = fields.number("der Abstand");
        fields.end();
        // Rejects NaN, infinity, zero and negative values, while 0.5 or 4 pass.
        if (!std::isfinite(threshold) || threshold <= 0) {
            file.failAt(entry, "„threshold“ muss eine positive Zahl sein");
        }
    }
    return std::make_unique<VoiceDiarizer>(threshold, maxSpeakers);
}

std::unique_ptr<DiarizationStream> VoiceDiarizer::openStream() const {
    return std::make_unique<VoiceDiarizationStream>(analyzer_, threshold_, maxSpeakers_);
}

}  // namespace varnelo::speech
