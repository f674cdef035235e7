#pragma once

#include "MeetingCore/Bytes.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include <llama.h>

namespace varnelo {

// The summary worker's only contact with the chat model: one GGUF model loaded through
// llama.cpp on the CPU, tokenization, and one grammar-constrained greedy generation at a time.
// It knows nothing of meetings. Every failure is a MeetingError with a German message: loading
// the model fails as notConfigured, everything else as invalidData. Not thread-safe; llama.cpp
// runs threads of its own inside its calls.
class LanguageModel {
public:
    static constexpr std::size_t maximumTextBytes = 2'097'152;
    static constexpr std::size_t maximumTextTokens = 999'999;
    static constexpr std::size_t maximumPromptTokens = 5'700;
    static constexpr std::size_t promptBatchTokens = 512;
    static constexpr std::size_t titleTokenLimit = 160;
    static constexpr std::size_t summaryTokenLimit = 2'200;
    static constexpr std::size_t maximumOutputBytes = 127'999;
    static constexpr std::size_t pieceBufferBytes = 512;
    static constexpr std::uint32_t contextTokens = 8'192;
    static constexpr std::uint32_t physicalBatchTokens = 256;
    static constexpr unsigned maximumThreads = 4;

    // Switches llama.cpp's logging off, initialises its backend (the CPU backend is linked in;
    // no backend library is ever loaded from the file system), loads the model without GPU
    // layers and makes an 8,192-token context. Throws "Qwen-Modell konnte nicht geladen werden."
    // (notConfigured) or "LLM-Kontext konnte nicht erstellt werden.".
    explicit LanguageModel(const std::filesystem::path& path);
    // Frees the context, the model and the backend, in this order.
    ~LanguageModel();
    LanguageModel(const LanguageModel&) = delete;
    LanguageModel& operator=(const LanguageModel&) = delete;

    // The text's tokens, the model's special tokens added and chat markup parsed as special
    // tokens. Throws "Zusammenfassungs-Eingabe zu groß." above 2 MiB of text, "Tokenisierung
    // fehlgeschlagen." for no tokens or more than 999,999.
    std::vector<llama_token> tokenize(std::string_view text) const;

    // The model's answer to `prompt` without the end token, as raw bytes: the title grammar and
    // at most 160 sampled tokens for a title, else the summary grammar and at most 2,200, the end
    // token counted. Every generation starts from an empty context.
    Bytes generate(std::string_view prompt, bool titleOnly);

private:
    void feedPrompt(std::vector<llama_token>& tokens);
    Bytes sample(llama_sampler* chain, std::size_t tokenLimit);

    llama_model* model_ = nullptr;
    llama_context* context_ = nullptr;
    const llama_vocab* vocab_ = nullptr;
};

}  // namespace varnelo
