/*
 * Builds the token table of the tiny chat models: ids 0 to 255 are the single bytes in byte-level
 * spelling, 256 to 260 the five markers, and each piece tokenFor adds gets the next id. describe
 * writes the table as GGUF tokenizer metadata and rejects repeated texts, since add appends
 * without checking.
 */
#include "support/TinyChatVocabulary.hpp"

#include "support/GgufModelWriter.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <stdexcept>

namespace varnelo::test {
namespace {

// llama.cpp's token types as stored in "tokenizer.ggml.token_type".
constexpr std::int32_t normalToken = 1;
constexpr std::int32_t controlToken = 3;
constexpr std::int32_t userDefinedToken = 4;

struct Marker {
    std::string_view text;
    std::int32_t type;
};

// As in Qwen3's vocabulary: the chat markers are control tokens (rendered as nothing), the think
// tags added tokens rendered as text.
constexpr std::array<Marker, 5> markers{{
    {"<|endoftext|>", controlToken},
    {"<|im_start|>", controlToken},
    {"<|im_end|>", controlToken},
    {"<think>", userDefinedToken},
    {"</think>", userDefinedToken},
}};
// The token id constants index this table offset by the 256 byte tokens; the asserts keep them
// aligned with the order above.
static_assert(markers[TinyChatVocabulary::endOfTextToken - 256].text == "<|endoftext|>");
static_assert(markers[TinyChatVocabulary::endToken - 256].text == "<|im_end|>");

// Only one- and two-byte forms are written, which suffices because the byte table's values stay
// below 0x800.
void appendUtf8(std::string& out, unsigned codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// GPT-2's byte-level spelling: printable Latin-1 bytes stand for themselves, every other byte
// for the character 256 + its rank among those bytes (space becomes "Ġ", line feed "Ċ").
std::string byteLevelText(std::string_view raw) {
    // Built once on first use; non-printable bytes take consecutive code points from 256 in byte
    // order, so byte 0 maps to 256.
    static const std::array<unsigned, 256> codePoints = [] {
        std::array<unsigned, 256> table{};
        unsigned next = 256;
        for (unsigned byte = 0; byte < 256; ++byte) {
            const bool printable = (byte >= '!' && byte <= '~') || (byte >= 0xA1 && byte <= 0xAC) || byte >= 0xAE;
            table[byte] = printable ? byte : next++;
        }
        return table;
    }();
    std::string text;
    for (char byte : raw) {
        appendUtf8(text, codePoints[static_cast<unsigned char>(byte)]);
    }
    return text;
}

}  // namespace

bool TinyChatVocabulary::reserves(std::string_view piece) {
    return piece == std::string_view("\n") ||
           std::any_of(markers.begin(), markers.end(), [&](const Marker& marker) { return marker.text == piece; });
}

TinyChatVocabulary::TinyChatVocabulary() {
    for (unsigned byte = 0; byte < 256; ++byte) {
        add(byteLevelText(std::string(1, static_cast<char>(byte))), normalToken);
    }
    for (const auto& marker : markers) {
        add(std::string(marker.text), marker.type);
    }
}

std::int32_t TinyChatVocabulary::tokenFor(const std::string& piece) {
    // A one-byte piece is already a byte token whose id equals the byte value, so nothing is
    // added.
    if (piece.size() == 1) return static_cast<unsigned char>(piece[0]);
    // Longer pieces always get a fresh token even if the same text was added before; duplicates
    // only surface in describe.
    return add(byteLevelText(piece), normalToken);
}

void TinyChatVocabulary::describe(GgufModelWriter& writer) const {
    // llama.cpp aborts on duplicate token texts, so this is checked before any metadata is
    // written.
    if (std::set<std::string>(texts_.begin(), texts_.end()).size() != texts_.size()) {
        throw std::logic_error("the tiny model's vocabulary repeats a token text");
    }
    writer.setString("tokenizer.ggml.model", "gpt2");
    writer.setString("tokenizer.ggml.pre", "qwen2");
    writer.setStrings("tokenizer.ggml.tokens", texts_);
    writer.setInt32s("tokenizer.ggml.token_type", types_);
    // Without merges a text tokenizes into one token per byte, apart from markers.
    writer.setStrings("tokenizer.ggml.merges", {});
    writer.setUInt32("tokenizer.ggml.bos_token_id", endOfTextToken);
    writer.setUInt32("tokenizer.ggml.eos_token_id", endToken);
    writer.setUInt32("tokenizer.ggml.padding_token_id", endOfTextToken);
    writer.setBool("tokenizer.ggml.add_bos_token", false);
}

std::int32_t TinyChatVocabulary::add(std::string text, std::int32_t type) {
    texts_.push_back(std::move(text));
    types_.push_back(type);
    return static_cast<std::int32_t>(texts_.size() - 1);
}

}  // namespace varnelo::test
