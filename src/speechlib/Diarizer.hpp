#pragma once

#include "speechlib/DiarizationStream.hpp"

#include <cstdint>
#include <memory>

namespace varnelo::speech {

class ModelFile;

// A loaded diarization model that opens independent streams. Streams keep what they need of
// the model, so they outlive it.
class Diarizer {
public:
    virtual ~Diarizer() = default;

    // Builds the diarizer the model file selects; throws SpeechLibraryError for a file of
    // another kind. maxSpeakers -1 sets no limit.
    static std::unique_ptr<Diarizer> load(const ModelFile& file, std::int32_t maxSpeakers);

    // A new stream, or null when the model declines to open one without an error.
    virtual std::unique_ptr<DiarizationStream> openStream() const = 0;
};

}  // namespace varnelo::speech
