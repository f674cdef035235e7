#pragma once

#include "speechlib/nemo_speech_asr_c.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varnelo::speech {

// A checked copy of a caller's recognition options record: everything the library uses of
// it, so nothing points back into the caller's memory after the check.
struct RecognitionRequest {
    std::string language;
    bool wordTimes = false;
    std::int64_t contextCount = 0;
    std::vector<std::string> phrases;  // of all speech contexts, in order
    std::optional<float> boost;        // of the first speech context

    // Throws SpeechLibraryError (invalid argument) for a record of another size, a reserved
    // field that is not zero, or a malformed language or speech context.
    static RecognitionRequest from(const nemo_speech_asr_recognition_options* options);

    // The library's defaults, as nemo_speech_asr_recognition_options_default() writes them.
    static nemo_speech_asr_recognition_options defaults();
};

}  // namespace varnelo::speech
