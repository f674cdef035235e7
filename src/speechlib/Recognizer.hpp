#pragma once

#include "speechlib/Transcription.hpp"

#include <memory>
#include <optional>
#include <span>

namespace varnelo::speech {

class ModelFile;

// One loaded recognition engine. Calls come one at a time (the C handle serializes them).
class Recognizer {
public:
    virtual ~Recognizer() = default;

    // Builds the engine the model file selects; throws SpeechLibraryError for a file of another kind.
    static std::unique_ptr<Recognizer> load(const ModelFile& file);

    // Samples are 16 kHz and within [-1, 1]. No value means the engine produced no result at
    // all; failures throw SpeechLibraryError.
    virtual std::optional<Transcription> recognize(std::span<const float> samples) = 0;
};

}  // namespace varnelo::speech
