#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo::test {

class GgufModelWriter;

// The byte-level BPE vocabulary of the tiny chat models: the 256 byte tokens (ids 0 to 255, in
// GPT-2's byte-level spelling), the markers "<|endoftext|>", "<|im_start|>", "<|im_end|>",
// "<think>", "</think>" (ids 256 to 260) and then the pieces of a scripted answer. No merges, no
// start token added. llama.cpp aborts the whole process on a repeated token text, so every text
// is checked before the vocabulary is written.
class TinyChatVocabulary {
public:
    static constexpr std::int32_t endOfTextToken = 256;
    static constexpr std::int32_t endToken = 258;  // "<|im_end|>"
    // A scripted answer follows the line feed that closes every chat prompt's assistant opener.
    static constexpr std::int32_t promptEndToken = '\n';

    // Whether a text cannot be an answer piece: a lone line feed (the prompt's last token) or a marker.
    static bool reserves(std::string_view piece);

    TinyChatVocabulary();

    // A one-byte piece is that byte's token; a longer one becomes a token of its own.
    std::int32_t tokenFor(const std::string& piece);

    std::int64_t size() const { return static_cast<std::int64_t>(texts_.size()); }

    // Throws std::logic_error when a token text repeats.
    void describe(GgufModelWriter& writer) const;

private:
    std::int32_t add(std::string text, std::int32_t type);

    std::vector<std::string> texts_;
    std::vector<std::int32_t> types_;
};

}  // namespace varnelo::test
