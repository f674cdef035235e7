#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varnelo::speech {

struct RecognizedWord {
    std::optional<std::string> text;  // absent: a word the engine could not spell
    std::int32_t startMilliseconds = 0;
    std::int32_t endMilliseconds = 0;
};

// What one recognition produced: timed words in spoken order and the whole text.
struct Transcription {
    std::vector<RecognizedWord> words;
    std::optional<std::string> transcript;
};

}  // namespace varnelo::speech
