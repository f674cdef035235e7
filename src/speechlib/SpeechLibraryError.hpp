#pragma once

#include "speechlib/nemo_speech_asr_c.h"

#include <cstdint>
#include <exception>
#include <string>

namespace varnelo::speech {

// A failure inside the library: the status the C call returns and the German text that
// nemo_speech_asr_last_error() then hands out. Never leaves the library.
class SpeechLibraryError : public std::exception {
public:
    SpeechLibraryError(nemo_speech_status status, std::string message)
        : status_(status), message_(std::move(message)) {}

    static SpeechLibraryError invalidArgument(std::string message) {
        return {NEMO_SPEECH_ERROR_INVALID_ARGUMENT, std::move(message)};
    }
    static SpeechLibraryError model(std::string message) { return {NEMO_SPEECH_ERROR_MODEL, std::move(message)}; }
    static SpeechLibraryError engine(std::string message) { return {NEMO_SPEECH_ERROR_ENGINE, std::move(message)}; }

    std::int32_t status() const noexcept { return status_; }
    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    nemo_speech_status status_;
    std::string message_;
};

}  // namespace varnelo::speech
