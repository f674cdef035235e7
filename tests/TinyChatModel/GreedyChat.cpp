/*
 * Wraps llama.cpp's C API to load one model on the CPU, keep one context for it, and decode that
 * context greedily. The constructor installs an error-only logger, initialises the backend, loads
 * the model with no GPU layers and makes an 8,192-token context; the destructor frees the context,
 * then the model, then the backend. generate and bestNextTokens each clear the context's memory
 * before they start, so calls do not see each other's tokens and share only model_, context_ and
 * vocab_. generate feeds the prompt in 512-token slices and then samples one token at a time
 * through an optional grammar followed by a greedy pick; bestNextTokens asks for logits at every
 * position and takes the highest one.
 */
#include "GreedyChat.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <thread>

namespace varnelo::test {
namespace {

// llama.cpp sends every log line here, and only errors reach stderr, so test output stays quiet
// unless loading or decoding fails.
void printErrorsOnly(ggml_log_level level, const char* text, void*) {
    if (level == GGML_LOG_LEVEL_ERROR) {
        std::fputs(text, stderr);
    }
}

// Uses between one and four threads: a hardware_concurrency of 0 (unknown) is raised to 1, and 16
// cores give 4.
std::int32_t threadCount() {
    return static_cast<std::int32_t>(std::clamp(std::thread::hardware_concurrency(), 1U, 4U));
}

// Lets unique_ptr free the sampler chain on every way out of generate, including the throws that
// follow its creation.
struct SamplerDeleter {
    void operator()(llama_sampler* sampler) const { llama_sampler_free(sampler); }
};

}  // namespace

GreedyChat::GreedyChat(const std::filesystem::path& model) {
    // The logger is set before the backend and the model start, so their messages are filtered
    // too.
    llama_log_set(printErrorsOnly, nullptr);
    llama_backend_init();
    auto modelParams = llama_model_default_params();
    // Zero GPU layers keeps every layer on the CPU.
    modelParams.n_gpu_layers = 0;
    model_ = llama_model_load_from_file(model.c_str(), modelParams);
    if (model_ == nullptr) {
        throw std::runtime_error("llama.cpp cannot load " + model.string());
    }
    vocab_ = llama_model_get_vocab(model_);
    auto contextParams = llama_context_default_params();
    // n_batch 512 matches the 512-token slices that generate and bestNextTokens feed in, so no
    // slice is larger than one decode accepts.
    contextParams.n_ctx = 8192;
    contextParams.n_batch = 512;
    contextParams.n_ubatch = 256;
    contextParams.n_threads = threadCount();
    contextParams.n_threads_batch = threadCount();
    context_ = llama_init_from_model(model_, contextParams);
    // The destructor does not run when a constructor throws, so the loaded model is freed here by
    // hand.
    if (context_ == nullptr) {
        llama_model_free(model_);
        throw std::runtime_error("llama.cpp cannot make a context for " + model.string());
    }
}

// The context goes before the model it was made from, and the backend goes last.
GreedyChat::~GreedyChat() {
    llama_free(context_);
    llama_model_free(model_);
    llama_backend_free();
}

// Calls llama_tokenize twice: with no buffer it returns the negated count it needs, and the second
// call fills a buffer of exactly that size. For a text of 7 tokens the first call returns -7,
// giving needed 7. An empty text yields 0, which leaves an empty vector.
std::vector<llama_token> GreedyChat::tokenize(std::string_view text) const {
    const auto length = static_cast<std::int32_t>(text.size());
    const std::int32_t needed = -llama_tokenize(vocab_, text.data(), length, nullptr, 0, true, true);
    std::vector<llama_token> tokens(static_cast<std::size_t>(std::max(needed, 0)));
    const std::int32_t count = llama_tokenize(vocab_, text.data(), length, tokens.data(), needed, true, true);
    if (count < 0) {
        throw std::runtime_error("llama.cpp cannot tokenize the text");
    }
    tokens.resize(static_cast<std::size_t>(count));
    return tokens;
}

// Renders into a 512-byte buffer with no stripping of leading spaces and special tokens not
// rendered. A negative length is the size the piece would need, so it is reported as an error.
std::string GreedyChat::piece(llama_token token) const {
    std::string text(512, '\0');
    const std::int32_t length = llama_token_to_piece(vocab_, token, text.data(), 512, 0, false);
    if (length < 0) {
        throw std::runtime_error("a token piece is longer than 512 bytes");
    }
    text.resize(static_cast<std::size_t>(length));
    return text;
}

GreedyChat::Generation GreedyChat::generate(std::string_view prompt, const std::optional<std::string>& grammar,
                                            std::size_t maxTokens) {
    auto tokens = tokenize(prompt);
    // Without this clear, a second generate would continue from the positions of the first, and
    // two identical calls could sample different tokens.
    llama_memory_clear(llama_get_memory(context_), true);

    // The grammar sampler comes first so it can mask the refused tokens, and the greedy sampler
    // then takes the highest remaining logit.
    std::unique_ptr<llama_sampler, SamplerDeleter> chain(llama_sampler_chain_init(llama_sampler_chain_default_params()));
    if (grammar) {
        // "root" names the start rule, so any grammar passed here has to define a rule with that
        // name.
        llama_sampler* constraint = llama_sampler_init_grammar(vocab_, grammar->c_str(), "root");
        if (constraint == nullptr) {
            throw std::runtime_error("llama.cpp rejects the grammar");
        }
        llama_sampler_chain_add(chain.get(), constraint);
    }
    llama_sampler_chain_add(chain.get(), llama_sampler_init_greedy());

    // Decodes the prompt in slices of at most 512 tokens. For example, 1,100 tokens are fed as
    // 512, 512 and 76, and each slice continues the positions of the one before.
    for (std::size_t offset = 0; offset < tokens.size(); offset += 512) {
        const auto batch = static_cast<std::int32_t>(std::min<std::size_t>(512, tokens.size() - offset));
        if (llama_decode(context_, llama_batch_get_one(tokens.data() + offset, batch)) != 0) {
            throw std::runtime_error("llama.cpp cannot evaluate the prompt");
        }
    }

    Generation generation;
    // maxTokens also counts the end token. A limit of 0 returns an empty generation with ended
    // still false.
    while (generation.tokens.size() < maxTokens) {
        // Index -1 reads the logits of the last token decoded, which is the prompt's last token on
        // the first pass and the previous sample after that.
        llama_token token = llama_sampler_sample(chain.get(), context_, -1);
        generation.tokens.push_back(token);
        // The end token is kept in tokens but is neither added to the text nor decoded.
        if (llama_vocab_is_eog(vocab_, token)) {
            generation.ended = true;
            break;
        }
        generation.text += piece(token);
        // Each sample is decoded on its own, so the next sample sees it.
        if (llama_decode(context_, llama_batch_get_one(&token, 1)) != 0) {
            throw std::runtime_error("llama.cpp cannot evaluate a sampled token");
        }
    }
    return generation;
}

// Builds each batch by hand rather than with llama_batch_get_one, so that every position asks for
// logits. Positions carry on across slices through offset, and all tokens belong to sequence 0.
std::vector<llama_token> GreedyChat::bestNextTokens(const std::vector<llama_token>& tokens) {
    llama_memory_clear(llama_get_memory(context_), true);
    const std::int32_t vocabularySize = llama_vocab_n_tokens(vocab_);
    std::vector<llama_token> best;
    for (std::size_t offset = 0; offset < tokens.size(); offset += 512) {
        const auto count = static_cast<std::int32_t>(std::min<std::size_t>(512, tokens.size() - offset));
        // The 0 means the batch holds token ids rather than embeddings, and the 1 gives each token
        // one sequence id.
        llama_batch batch = llama_batch_init(count, 0, 1);
        for (std::int32_t index = 0; index < count; ++index) {
            batch.token[index] = tokens[offset + index];
            batch.pos[index] = static_cast<llama_pos>(offset) + index;
            batch.n_seq_id[index] = 1;
            batch.seq_id[index][0] = 0;
            batch.logits[index] = 1;
        }
        batch.n_tokens = count;
        const int status = llama_decode(context_, batch);
        // The batch is freed before the status is checked, so the throw does not leave it
        // allocated.
        llama_batch_free(batch);
        if (status != 0) {
            throw std::runtime_error("llama.cpp cannot evaluate the tokens");
        }
        // llama_get_logits_ith indexes within the latest batch, so each slice's logits are read
        // before the next decode replaces them. max_element returns the first of tied logits.
        for (std::int32_t index = 0; index < count; ++index) {
            const float* logits = llama_get_logits_ith(context_, index);
            best.push_back(static_cast<llama_token>(std::max_element(logits, logits + vocabularySize) - logits));
        }
    }
    return best;
}

}  // namespace varnelo::test
