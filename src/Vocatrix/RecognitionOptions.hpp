#pragma once

#include "MeetingCore/SpeechConfiguration.hpp"
#include "speechlib/nemo_speech_asr_c.h"

#include <string>
#include <vector>

namespace varnelo {

// The options of one recognition call for a meeting's configuration: the library's defaults
// with word times switched on, the language, and the meeting's phrases as one speech context.
// Only nemotron takes a language and phrases; parakeet always recognises with "auto" and never
// gets phrases. The object owns the copies of the texts the record points to, so it must
// outlive the call.
class RecognitionOptions {
public:
    explicit RecognitionOptions(const SpeechConfiguration& configuration);
    RecognitionOptions(const RecognitionOptions&) = delete;
    RecognitionOptions& operator=(const RecognitionOptions&) = delete;

    const nemo_speech_asr_recognition_options* record() const { return &options_; }

private:
    std::string language_;
    std::vector<std::string> phrases_;
    std::vector<const char*> phrasePointers_;
    nemo_speech_asr_speech_context context_{};
    nemo_speech_asr_recognition_options options_{};
};

}  // namespace varnelo
