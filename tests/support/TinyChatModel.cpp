#include "support/TinyChatModel.hpp"

#include "support/GgufModelWriter.hpp"
#include "support/TinyChatVocabulary.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <stdexcept>

namespace varnelo::test {
namespace {

constexpr std::int64_t width = 64;
constexpr std::int64_t layers = 2;
constexpr std::int64_t heads = 4;
constexpr std::int64_t keyValueHeads = 2;
constexpr std::int64_t headWidth = width / heads;
constexpr std::int64_t feedForwardWidth = 128;
constexpr std::size_t maxChoices = 4;
// Ordinary code words whose first dimension lies below the eight that choices may take.
constexpr std::size_t maxChoicePieces = 7951;

std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

bool usablePiece(const std::string& piece, const std::set<std::string>& used) {
    return !TinyChatVocabulary::reserves(piece) && !used.contains(piece);
}

// The length of the next piece at the start of `rest`, ending on a character boundary: the
// longest usable one of at most maxBytes (or the first character when it alone is longer),
// failing that the shortest usable longer one; 0 when no prefix of `rest` is usable.
std::size_t nextPieceLength(std::string_view rest, std::size_t maxBytes, const std::set<std::string>& used) {
    const auto usable = [&](std::size_t length) { return usablePiece(std::string(rest.substr(0, length)), used); };
    const auto nextBoundary = [&](std::size_t length) {
        return std::min(rest.size(), length + utf8Length(static_cast<unsigned char>(rest[length])));
    };
    std::vector<std::size_t> preferred;
    std::size_t length = 0;
    while (length < rest.size() && (preferred.empty() || nextBoundary(length) <= maxBytes)) {
        length = nextBoundary(length);
        preferred.push_back(length);
    }
    const auto longest = std::find_if(preferred.rbegin(), preferred.rend(), usable);
    if (longest != preferred.rend()) return *longest;
    while (length < rest.size()) {
        length = nextBoundary(length);
        if (usable(length)) return length;
    }
    return 0;
}

// Cuts `answer` into pieces none of which is in `used`, and adds them to it.
std::vector<std::string> piecesAvoiding(std::string_view answer, std::size_t maxPieceBytes, std::set<std::string>& used) {
    std::vector<std::string> pieces;
    for (std::size_t start = 0; start < answer.size();) {
        const auto length = nextPieceLength(answer.substr(start), maxPieceBytes, used);
        if (length == 0) {
            // Only the whole rest is left and it is taken: it joins the piece before.
            std::string joined = pieces.empty() ? std::string() : pieces.back() + std::string(answer.substr(start));
            if (pieces.empty() || !usablePiece(joined, used)) {
                throw std::invalid_argument("cannot cut the answer into distinct pieces; pass explicit pieces");
            }
            used.insert(joined);
            pieces.back() = std::move(joined);
            break;
        }
        pieces.emplace_back(answer.substr(start, length));
        used.insert(pieces.back());
        start += length;
    }
    return pieces;
}

// Code word `index` of the output layer: two entries of ±1, all others 0. A code word's dot
// product with itself is 2 and with any other at most 1 (they share at most one entry of the same
// sign), so the row of the wanted successor always has the highest logit.
std::vector<float> codeWord(std::size_t index) {
    const std::size_t signs = index % 4;
    std::size_t pair = index / 4;
    std::int64_t first = 0;
    while (pair >= static_cast<std::size_t>(width - 1 - first)) {
        pair -= static_cast<std::size_t>(width - 1 - first);
        ++first;
    }
    const std::int64_t second = first + 1 + static_cast<std::int64_t>(pair);
    std::vector<float> word(width, 0.0F);
    word[first] = (signs & 1) ? -1.0F : 1.0F;
    word[second] = (signs & 2) ? -1.0F : 1.0F;
    return word;
}

void setRow(std::vector<float>& matrix, std::int32_t row, const std::vector<float>& values) {
    std::copy(values.begin(), values.end(), matrix.begin() + static_cast<std::ptrdiff_t>(row) * width);
}

// Weights of a projection from `inputs` to `outputs` values, one row of `inputs` per output.
using Fill = std::function<std::vector<float>(std::int64_t inputs, std::int64_t outputs)>;

void describeArchitecture(GgufModelWriter& writer, const std::string& name) {
    writer.setString("general.architecture", "qwen3");
    writer.setString("general.name", name);
    writer.setUInt32("qwen3.context_length", 40960);
    writer.setUInt32("qwen3.embedding_length", width);
    writer.setUInt32("qwen3.block_count", layers);
    writer.setUInt32("qwen3.feed_forward_length", feedForwardWidth);
    writer.setUInt32("qwen3.attention.head_count", heads);
    writer.setUInt32("qwen3.attention.head_count_kv", keyValueHeads);
    writer.setUInt32("qwen3.attention.key_length", headWidth);
    writer.setUInt32("qwen3.attention.value_length", headWidth);
    writer.setFloat("qwen3.attention.layer_norm_rms_epsilon", 1e-6F);
    writer.setFloat("qwen3.rope.freq_base", 1000000.0F);
}

// The transformer blocks: norm weights 1, projections that read the residual stream filled by
// `read`, those that write into it (attention output, feed-forward down) by `write`. With zero
// writes the blocks add nothing and each position's state is its token's embedding.
void addBlocks(GgufModelWriter& writer, const Fill& read, const Fill& write) {
    const auto ones = [](std::int64_t elements) { return std::vector<float>(elements, 1.0F); };
    for (std::int64_t layer = 0; layer < layers; ++layer) {
        const std::string block = "blk." + std::to_string(layer) + ".";
        const auto projection = [&](const std::string& name, std::int64_t inputs, std::int64_t outputs, const Fill& fill) {
            writer.addTensor(block + name, {inputs, outputs}, fill(inputs, outputs));
        };
        writer.addTensor(block + "attn_norm.weight", {width}, ones(width));
        projection("attn_q.weight", width, heads * headWidth, read);
        projection("attn_k.weight", width, keyValueHeads * headWidth, read);
        projection("attn_v.weight", width, keyValueHeads * headWidth, read);
        projection("attn_output.weight", heads * headWidth, width, write);
        writer.addTensor(block + "attn_q_norm.weight", {headWidth}, ones(headWidth));
        writer.addTensor(block + "attn_k_norm.weight", {headWidth}, ones(headWidth));
        writer.addTensor(block + "ffn_norm.weight", {width}, ones(width));
        projection("ffn_gate.weight", width, feedForwardWidth, read);
        projection("ffn_up.weight", width, feedForwardWidth, read);
        projection("ffn_down.weight", feedForwardWidth, width, write);
    }
    writer.addTensor("output_norm.weight", {width}, ones(width));
}

void checkScript(const TinyChatModel::Script& script) {
    if (script.pieces.size() > TinyChatModel::maxPieces) {
        throw std::invalid_argument("a scripted answer has at most " + std::to_string(TinyChatModel::maxPieces) +
                                    " pieces");
    }
    std::set<std::string> used;
    for (const auto& piece : script.pieces) {
        if (piece.empty() || !usablePiece(piece, used)) {
            throw std::invalid_argument("unusable answer piece \"" + piece +
                                        "\": pieces are non-empty, distinct, no lone line feed and no marker");
        }
        used.insert(piece);
    }
}


// The prompt end, one token per piece, and the end token.
std::vector<std::int32_t> chainOf(TinyChatVocabulary& vocabulary, const std::vector<std::string>& pieces) {
    std::vector<std::int32_t> chain{TinyChatVocabulary::promptEndToken};
    for (const auto& piece : pieces) chain.push_back(vocabulary.tokenFor(piece));
    chain.push_back(TinyChatVocabulary::endToken);
    return chain;
}

// The first link of answer `index` in a choice: +1 in the two highest dimensions not taken by
// an earlier answer. The ordinary code words of all other links begin in a lower dimension (at
// most maxChoicePieces of them are used), so each shares at most one entry with the prompt end's
// embedding, the sum of all first links, and scores at most half of what the first pieces do.
std::vector<float> choiceCodeWord(std::size_t index) {
    std::vector<float> word(width, 0.0F);
    word[width - 1 - 2 * static_cast<std::int64_t>(index)] = 1.0F;
    word[width - 2 - 2 * static_cast<std::int64_t>(index)] = 1.0F;
    return word;
}

// Writes the model of `chains` (each a prompt end, pieces and an end): each successor owns a code
// word, which is its output row and the embedding of every token that leads to it, so the output
// layer scores the successor highest. Several chains are a choice: the prompt end leads to the
// first piece of each with the same score.
void writeChains(const std::filesystem::path& path, TinyChatVocabulary& vocabulary,
                 const std::vector<std::vector<std::int32_t>>& chains) {
    std::vector<float> embeddings(width * vocabulary.size(), 0.0F);
    std::vector<float> output(width * vocabulary.size(), 0.0F);
    std::map<std::int32_t, std::size_t> codeWords;
    const bool choice = chains.size() > 1;
    for (std::size_t answer = 0; answer < chains.size(); ++answer) {
        const std::vector<std::int32_t>& chain = chains[answer];
        for (std::size_t link = 0; link + 1 < chain.size(); ++link) {
            const auto successor = chain[link + 1];
            if (choice && link == 0) {
                const auto word = choiceCodeWord(answer);
                for (std::int64_t dimension = 0; dimension < width; ++dimension) {
                    embeddings[static_cast<std::size_t>(chain[0] * width + dimension)] += word[dimension];
                }
                setRow(output, successor, word);
                continue;
            }
            const auto word = codeWord(codeWords.try_emplace(successor, codeWords.size()).first->second);
            setRow(embeddings, chain[link], word);
            setRow(output, successor, word);
        }
    }

    GgufModelWriter writer;
    describeArchitecture(writer, "varnelo-scripted");
    vocabulary.describe(writer);
    writer.addTensor("token_embd.weight", {width, vocabulary.size()}, std::move(embeddings));
    const Fill zeros = [](std::int64_t inputs, std::int64_t outputs) {
        return std::vector<float>(inputs * outputs, 0.0F);
    };
    addBlocks(writer, zeros, zeros);
    writer.addTensor("output.weight", {width, vocabulary.size()}, std::move(output));
    writer.write(path);
}
}  // namespace

std::vector<std::string> TinyChatModel::cutIntoPieces(std::string_view answer, std::size_t maxPieceBytes) {
    std::set<std::string> used;
    return piecesAvoiding(answer, maxPieceBytes, used);
}

void TinyChatModel::writeScripted(const std::filesystem::path& path, std::string_view answer, std::size_t maxPieceBytes) {
    writeScripted(path, Script{cutIntoPieces(answer, maxPieceBytes)});
}

void TinyChatModel::writeScripted(const std::filesystem::path& path, const Script& script) {
    checkScript(script);
    TinyChatVocabulary vocabulary;
    std::vector<std::int32_t> chain = chainOf(vocabulary, script.pieces);
    if (script.repeatLastPiece && !script.pieces.empty()) chain.back() = chain[chain.size() - 2];
    writeChains(path, vocabulary, {chain});
}

void TinyChatModel::writeScriptedChoice(const std::filesystem::path& path, const std::vector<std::string>& answers,
                                        std::size_t maxPieceBytes) {
    if (answers.empty() || answers.size() > maxChoices) {
        throw std::invalid_argument("a scripted choice has one to four answers");
    }
    TinyChatVocabulary vocabulary;
    std::set<std::string> used;
    std::vector<std::vector<std::int32_t>> chains;
    std::size_t pieces = 0;
    for (const std::string& answer : answers) {
        const Script script{piecesAvoiding(answer, maxPieceBytes, used)};
        checkScript(script);
        pieces += script.pieces.size();
        chains.push_back(chainOf(vocabulary, script.pieces));
    }
    if (pieces > maxChoicePieces) {
        throw std::invalid_argument("a scripted choice has at most " + std::to_string(maxChoicePieces) + " pieces");
    }
    writeChains(path, vocabulary, chains);
}

void TinyChatModel::writeRandom(const std::filesystem::path& path, std::uint32_t seed) {
    TinyChatVocabulary vocabulary;
    std::mt19937 random(seed);
    const Fill noise = [&random](std::int64_t inputs, std::int64_t outputs) {
        std::normal_distribution<float> normal(0.0F, 1.0F / std::sqrt(static_cast<float>(width)));
        std::vector<float> values(inputs * outputs);
        std::generate(values.begin(), values.end(), [&] { return normal(random); });
        return values;
    };
    // Dimension 0 of the residual stream is 1 for every token and no block writes into it, so
    // after the final norm it is always clearly positive. The end tokens' output rows read only
    // that dimension, strongly negative: they always score lowest, and the model never ends by
    // itself - with or without a grammar it runs to the caller's limit.
    const Fill residualNoise = [&noise](std::int64_t inputs, std::int64_t outputs) {
        auto values = noise(inputs, outputs);
        std::fill_n(values.begin(), inputs, 0.0F);
        return values;
    };
    auto embeddings = noise(width, vocabulary.size());
    for (std::int64_t token = 0; token < vocabulary.size(); ++token) {
        embeddings[token * width] = 1.0F;
    }
    auto output = noise(width, vocabulary.size());
    std::vector<float> neverEnd(width, 0.0F);
    neverEnd[0] = -1000.0F;
    for (const auto token : {TinyChatVocabulary::endOfTextToken, TinyChatVocabulary::endToken}) {
        setRow(output, token, neverEnd);
    }

    GgufModelWriter writer;
    describeArchitecture(writer, "varnelo-random");
    vocabulary.describe(writer);
    writer.addTensor("token_embd.weight", {width, vocabulary.size()}, std::move(embeddings));
    addBlocks(writer, noise, residualNoise);
    writer.addTensor("output.weight", {width, vocabulary.size()}, std::move(output));
    writer.write(path);
}

}  // namespace varnelo::test
