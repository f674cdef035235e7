#pragma once

#include <string_view>

namespace varnelo::speech {

// The per-thread text behind nemo_speech_asr_last_error().
class LastError {
public:
    static void set(std::string_view message) noexcept;
    // Null until a call on this thread has failed.
    static const char* text() noexcept;
};

}  // namespace varnelo::speech
