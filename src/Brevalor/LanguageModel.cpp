/*
 * Wraps llama.cpp for the summary worker. The constructor loads the model and one context that
 * every call reuses. tokenize sizes a buffer, then fills it. generate clears the context, builds a
 * grammar-constrained greedy sampler, feeds the prompt in batches and samples until an end token.
 * The prompt must be fed completely before sampling, since both append to the same context.
 */
#include "Brevalor/LanguageModel.hpp"

#include "Brevalor/SummaryContract.hpp"
#include "MeetingCore/MeetingError.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <thread>

namespace varnelo {
namespace {

// Installed as llama.cpp's log callback, so every log message is dropped.
void ignoreLogMessage(ggml_log_level, const char*, void*) {}

// Used for both single-token and batch decoding. hardware_concurrency returns 0 when unknown,
// which clamps to 1; a 16-thread machine gets 4.
std::int32_t threadCount() {
    return static_cast<std::int32_t>(
        std::clamp(std::thread::hardware_concurrency(), 1U, LanguageModel::maximumThreads));
}

struct SamplerChainDeleter {
    void operator()(llama_sampler* chain) const { llama_sampler_free(chain); }
};
using SamplerChain = std::unique_ptr<llama_sampler, SamplerChainDeleter>;

MeetingError grammarFailure() {
    return MeetingError::invalidData("JSON-Grammatik konnte nicht erstellt werden.");
}

// Grammar first, greedy second, nothing else: the grammar masks every token that would leave
// the JSON form (also an end token while the answer is incomplete) before the best one is taken.
SamplerChain constrainedGreedyChain(const llama_vocab* vocab, std::string_view grammar) {
    SamplerChain chain(llama_sampler_chain_init(llama_sampler_chain_default_params()));
    if (!chain) throw grammarFailure();
    // The grammar is copied into a std::string because a string_view need not end in a null byte;
    // "root" names the start rule.
    llama_sampler* constraint = llama_sampler_init_grammar(vocab, std::string(grammar).c_str(), "root");
    if (constraint == nullptr) throw grammarFailure();
    llama_sampler_chain_add(chain.get(), constraint);
    llama_sampler_chain_add(chain.get(), llama_sampler_init_greedy());
    return chain;
}

}  // namespace

LanguageModel::LanguageModel(const std::filesystem::path& path) {
    llama_log_set(ignoreLogMessage, nullptr);
    llama_backend_init();
    llama_model_params modelParameters = llama_model_default_params();
    modelParameters.n_gpu_layers = 0;
    model_ = llama_model_load_from_file(path.c_str(), modelParameters);
    if (model_ == nullptr) throw MeetingError::notConfigured("Qwen-Modell konnte nicht geladen werden.");
    vocab_ = llama_model_get_vocab(model_);
    // A throwing constructor never runs the destructor, so the loaded model is freed here by hand.
    if (vocab_ == nullptr) {
        llama_model_free(model_);
        throw MeetingError::notConfigured("Qwen-Modell konnte nicht geladen werden.");
    }

    llama_context_params contextParameters = llama_context_default_params();
    contextParameters.n_ctx = contextTokens;
    // The logical batch is as large as feedPrompt's slices, so each 512-token llama_decode goes in
    // as one batch, split into two physical batches of 256.
    contextParameters.n_batch = static_cast<std::uint32_t>(promptBatchTokens);
    contextParameters.n_ubatch = physicalBatchTokens;
    contextParameters.n_threads = threadCount();
    contextParameters.n_threads_batch = threadCount();
    context_ = llama_init_from_model(model_, contextParameters);
    if (context_ == nullptr) {
        llama_model_free(model_);
        throw MeetingError::invalidData("LLM-Kontext konnte nicht erstellt werden.");
    }
}

LanguageModel::~LanguageModel() {
    llama_free(context_);
    llama_model_free(model_);
    llama_backend_free();
}

std::vector<llama_token> LanguageModel::tokenize(std::string_view text) const {
    if (text.size() > maximumTextBytes) throw MeetingError::invalidData("Zusammenfassungs-Eingabe zu groß.");
    const auto length = static_cast<std::int32_t>(text.size());
    // Without a buffer, llama_tokenize returns the needed count negated: a text of 1,234 tokens
    // gives -1,234, so needed is 1,234. A result of 0 fails the check.
    const std::int64_t needed = -static_cast<std::int64_t>(llama_tokenize(vocab_, text.data(), length, nullptr, 0, true, true));
    if (needed < 1 || needed > static_cast<std::int64_t>(maximumTextTokens)) {
        throw MeetingError::invalidData("Tokenisierung fehlgeschlagen.");
    }
    std::vector<llama_token> tokens(static_cast<std::size_t>(needed), 0);
    const std::int32_t count =
        llama_tokenize(vocab_, text.data(), length, tokens.data(), static_cast<std::int32_t>(needed), true, true);
    if (count < 0) throw MeetingError::invalidData("Tokenpuffer reicht nicht aus.");
    tokens.resize(std::min(tokens.size(), static_cast<std::size_t>(count)));
    return tokens;
}

Bytes LanguageModel::generate(std::string_view prompt, bool titleOnly) {
    std::vector<llama_token> tokens = tokenize(prompt);
    // 5,700 prompt tokens in the 8,192-token context leave 2,492 tokens for the answer, more than
    // the summary limit of 2,200.
    if (tokens.size() > maximumPromptTokens) {
        throw MeetingError::invalidData("Text überschreitet das lokale Kontextfenster.");
    }
    // Removes the previous generation's tokens, so this prompt is decoded from an empty context.
    llama_memory_clear(llama_get_memory(context_), true);
    // A fresh chain per call, so the grammar starts again from its start rule.
    const SamplerChain chain =
        constrainedGreedyChain(vocab_, titleOnly ? SummaryContract::titleGrammar : SummaryContract::summaryGrammar);
    feedPrompt(tokens);
    return sample(chain.get(), titleOnly ? titleTokenLimit : summaryTokenLimit);
}

void LanguageModel::feedPrompt(std::vector<llama_token>& tokens) {
    // Slices of at most 512 tokens: 1,234 tokens go in as 512, 512 and 210, each appended after
    // the one before.
    for (std::size_t offset = 0; offset < tokens.size(); offset += promptBatchTokens) {
        const auto count = static_cast<std::int32_t>(std::min(promptBatchTokens, tokens.size() - offset));
        if (llama_decode(context_, llama_batch_get_one(tokens.data() + offset, count)) != 0) {
            throw MeetingError::invalidData("LLM-Prompt konnte nicht ausgewertet werden.");
        }
    }
}

Bytes LanguageModel::sample(llama_sampler* chain, std::size_t tokenLimit) {
    Bytes output;
    std::array<char, pieceBufferBytes> piece{};
    for (std::size_t sampled = 0;;) {
        // Index -1 takes the logits of the last token decoded.
        llama_token token = llama_sampler_sample(chain, context_, -1);
        if (llama_vocab_is_eog(vocab_, token)) return output;
        ++sampled;
        piece.fill(0);
        const std::int32_t length =
            llama_token_to_piece(vocab_, token, piece.data(), static_cast<std::int32_t>(piece.size()), 0, false);
        // A negative length means the piece needs more than the 512-byte buffer.
        if (length < 0) throw MeetingError::invalidData("LLM-Textausgabe ist ungültig.");
        const ByteView rendered = bytesOf({piece.data(), std::min(static_cast<std::size_t>(length), piece.size())});
        output.insert(output.end(), rendered.begin(), rendered.end());
        if (output.size() > maximumOutputBytes) throw MeetingError::invalidData("LLM-Ergebnis ist zu groß.");
        // Decodes the chosen token so the next sample sees it.
        if (llama_decode(context_, llama_batch_get_one(&token, 1)) != 0) {
            throw MeetingError::invalidData("Lokale Textgenerierung fehlgeschlagen.");
        }
        // Checked after the decode: with a limit of 160, the 160th token that is not an end token
        // throws. A title therefore has at most 159 tokens before its end token.
        if (sampled >= tokenLimit) {
            throw MeetingError::invalidData(
                "Zusammenfassung überschreitet das Ausgabelimit. Kürzere Abschnitte nötig.");
        }
    }
}

}  // namespace varnelo
