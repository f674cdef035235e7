// Generated tokens per second of the summary worker's chat-model runner against a bare
// llama.cpp loop that makes the same calls (same model, context settings, grammar-then-greedy
// sampler chain, 512-token prompt batches) without the runner's checks, in the same run.
#include "Brevalor/LanguageModel.hpp"
#include "Brevalor/SummaryContract.hpp"
#include "InterleavedRuns.hpp"
#include "support/TempDirectory.hpp"
#include "support/TinyChatModel.hpp"

#include <benchmark/benchmark.h>
#include <llama.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using varnelo::bench::InterleavedRuns;
using varnelo::test::TinyChatModel;

// A summary of 60 points, about 900 tokens of 4 bytes, after a prompt of 300 tokens.
std::string answer() {
    // Builds 60 comma-separated points, point n citing source "s" followed by n + 1, so point 0
    // cites s1.
    std::string points;
    for (int point = 0; point < 60; ++point) {
        if (point > 0) points += ',';
        points += R"({"text":"Punkt )" + std::to_string(point) + R"( zum Budget","ids":["s)" +
                  std::to_string(point + 1) + R"("],"owner":null,"dueDate":null})";
    }
    return R"({"overview":[)" + points + R"(],"decisions":[],"tasks":[],"openQuestions":[]})";
}

// The prompt is fixed, so every call of either generator feeds the same tokens.
const std::string prompt = "<|im_start|>user\n" + std::string(280, 'x') + "<|im_end|>\n<|im_start|>assistant\n";

void check(bool condition, const char* what) {
    if (!condition) throw std::runtime_error(what);
}

// The runner's calls with nothing around them.
class BareLoop {
public:
    explicit BareLoop(const std::filesystem::path& path) {
        llama_model_params modelParameters = llama_model_default_params();
        // No layers are offloaded, so the bare loop runs on the CPU.
        modelParameters.n_gpu_layers = 0;
        model_ = llama_model_load_from_file(path.c_str(), modelParameters);
        check(model_ != nullptr, "load model");
        vocab_ = llama_model_get_vocab(model_);
        llama_context_params contextParameters = llama_context_default_params();
        contextParameters.n_ctx = 8192;
        contextParameters.n_batch = 512;
        contextParameters.n_ubatch = 256;
        // The thread count is the hardware's, kept between 1 and 4; a reported count of 0 becomes
        // 1.
        contextParameters.n_threads = contextParameters.n_threads_batch =
            static_cast<std::int32_t>(std::clamp(std::thread::hardware_concurrency(), 1U, 4U));
        context_ = llama_init_from_model(model_, contextParameters);
        check(context_ != nullptr, "make context");
    }
    // The context is freed before the model it was made from.
    ~BareLoop() {
        llama_free(context_);
        llama_model_free(model_);
    }
    // Copying would leave two owners of the same model and context, freeing each twice.
    BareLoop(const BareLoop&) = delete;
    BareLoop& operator=(const BareLoop&) = delete;

    std::size_t generate() {
        const auto length = static_cast<std::int32_t>(prompt.size());
        // A first call with no buffer returns the negated token count, which sizes the buffer for
        // the second call.
        const std::int32_t needed = -llama_tokenize(vocab_, prompt.data(), length, nullptr, 0, true, true);
        std::vector<llama_token> tokens(static_cast<std::size_t>(needed));
        llama_tokenize(vocab_, prompt.data(), length, tokens.data(), needed, true, true);
        // Clearing the cache makes every call start from an empty context; without it, batches
        // without explicit positions would continue after the previous answer.
        llama_memory_clear(llama_get_memory(context_), true);
        // A new chain per call restarts the grammar's state; the grammar limits the candidates and
        // greedy then picks the most likely one.
        llama_sampler* chain = llama_sampler_chain_init(llama_sampler_chain_default_params());
        const std::string grammar(varnelo::SummaryContract::summaryGrammar);
        llama_sampler_chain_add(chain, llama_sampler_init_grammar(vocab_, grammar.c_str(), "root"));
        llama_sampler_chain_add(chain, llama_sampler_init_greedy());
        // Prompt slices stay within the 512-token batch size: 300 tokens go in one slice, 1100
        // would go as 512, 512 and 76.
        for (std::size_t offset = 0; offset < tokens.size(); offset += 512) {
            const auto count = static_cast<std::int32_t>(std::min<std::size_t>(512, tokens.size() - offset));
            check(llama_decode(context_, llama_batch_get_one(tokens.data() + offset, count)) == 0, "prompt");
        }
        std::string output;
        std::array<char, 512> piece{};
        std::size_t sampled = 0;
        // Each sampled token that is not end-of-generation is turned into text and decoded back in
        // as the next single-token batch.
        for (llama_token token = llama_sampler_sample(chain, context_, -1); !llama_vocab_is_eog(vocab_, token);
             token = llama_sampler_sample(chain, context_, -1)) {
            ++sampled;
            const std::int32_t bytes = llama_token_to_piece(vocab_, token, piece.data(), 512, 0, false);
            output.append(piece.data(), static_cast<std::size_t>(bytes));
            check(llama_decode(context_, llama_batch_get_one(&token, 1)) == 0, "token");
        }
        llama_sampler_free(chain);
        // The end token is sampled but not counted in the loop, so one is added to match
        // tokensPerAnswer.
        return sampled + 1;
    }

private:
    llama_model* model_ = nullptr;
    llama_context* context_ = nullptr;
    const llama_vocab* vocab_ = nullptr;
};

struct Generators {
    Generators() {
        // Both generators load the same scripted model, which answers with answer().
        TinyChatModel::writeScripted(folder / "model.gguf", answer());
        runner = std::make_unique<varnelo::LanguageModel>(folder / "model.gguf");
        bare = std::make_unique<BareLoop>(folder / "model.gguf");
        // Before any timing, the runner's text must equal the script and the bare loop must
        // produce the same number of tokens, so the two timed runs do the same work.
        const varnelo::Bytes output = runner->generate(prompt, false);
        check(std::string(output.begin(), output.end()) == answer(), "the runner's answer");
        check(bare->generate() == tokensPerAnswer, "the bare loop's token count");
    }
    // Every piece of the answer and the end token.
    const std::size_t tokensPerAnswer = TinyChatModel::cutIntoPieces(answer()).size() + 1;
    // Declared after tokensPerAnswer and before runner and bare, so the folder exists when the
    // constructor body runs and is removed only after both generators are destroyed.
    varnelo::test::TempDirectory folder;
    std::unique_ptr<varnelo::LanguageModel> runner;
    std::unique_ptr<BareLoop> bare;
};

}  // namespace

int main() {
    const Generators both;
    // These indices follow the order of the two timed entries below.
    enum { bare, runner };
    const auto runs = InterleavedRuns::run(
        {InterleavedRuns::timed("bare llama.cpp loop", [&] { benchmark::DoNotOptimize(both.bare->generate()); }),
         InterleavedRuns::timed("LanguageModel::generate",
                                [&] { benchmark::DoNotOptimize(both.runner->generate(prompt, false)); })},
        24, 3);
    // Tokens per second of the runner over those of the bare loop: the bare loop's time over the runner's.
    runs.printRatio("summary_runner: tokens per second, runner / bare loop", bare, runner, ">= 0.95");
    // Tokens per second divide the answer's token count by the runner's median time: 901 tokens in
    // 0.5 s would print 1802.
    std::printf("    %zu tokens per answer; runner %.0f tokens/s\n", both.tokensPerAnswer,
                static_cast<double>(both.tokensPerAnswer) / runs.medianSeconds(runner));
    return 0;
}
