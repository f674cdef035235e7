#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <llama.h>

namespace varnelo::test {

// A chat model loaded through llama.cpp's C API and decoded greedily, optionally behind a GBNF
// grammar, the way the summary worker drives it: CPU only, no backend loading from the file
// system, an 8,192-token context, prompts fed in batches of 512, memory cleared per generation.
class GreedyChat {
public:
    struct Generation {
        std::string text;                 // the pieces of the sampled tokens, end token excluded
        std::vector<llama_token> tokens;  // every sampled token, end token included
        bool ended = false;               // an end-of-generation token came before the limit
    };

    explicit GreedyChat(const std::filesystem::path& model);
    ~GreedyChat();
    GreedyChat(const GreedyChat&) = delete;
    GreedyChat& operator=(const GreedyChat&) = delete;

    const llama_vocab* vocab() const { return vocab_; }

    // The text's tokens with markup parsed as special tokens and the model's special tokens added.
    std::vector<llama_token> tokenize(std::string_view text) const;

    // Samples at most maxTokens tokens after the prompt.
    Generation generate(std::string_view prompt, const std::optional<std::string>& grammar, std::size_t maxTokens);

    // Evaluates the tokens as one sequence and answers, for each position, the token with the
    // highest logit after it.
    std::vector<llama_token> bestNextTokens(const std::vector<llama_token>& tokens);

    // The token's text as the summary worker renders it (special tokens as nothing).
    std::string piece(llama_token token) const;

private:

    llama_model* model_ = nullptr;
    llama_context* context_ = nullptr;
    const llama_vocab* vocab_ = nullptr;
};

}  // namespace varnelo::test
