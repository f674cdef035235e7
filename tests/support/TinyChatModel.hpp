#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo::test {

// Tiny GGUF chat models, written at test time, that llama.cpp loads like the real summary model:
// architecture qwen3, 2 layers, width 64, F32 weights, a byte-level BPE vocabulary made of the
// 256 byte tokens and the chat markers "<|endoftext|>", "<|im_start|>", "<|im_end|>" (control
// tokens, both ending a generation; "<|im_end|>" is the end token), "<think>" and "</think>".
// The vocabulary has no merges and adds no start token: a text tokenizes (with markup parsed)
// into one token per marker and one token per other byte, so a prompt of a wanted token count
// is easy to build.
//
// A scripted model answers every prompt whose last token is a line feed - as every chat prompt
// ending with the assistant opener "<|im_start|>assistant\n<think>\n\n</think>\n" is - with a
// fixed answer under greedy decoding. Attention and feed-forward outputs are zero, so the next
// token depends only on the last one; each piece of the answer is a token of its own whose
// successor is the next piece, and the last piece is followed by "<|im_end|>".
//
// With a grammar sampler in front of the greedy one the answer comes out unchanged whenever the
// grammar accepts the whole answer: every piece then continues a valid prefix (so it stays the
// highest allowed logit) and the end token is allowed once the grammar is complete. A piece the
// grammar rejects is masked, and greedy decoding goes on with some other allowed token: an answer
// the grammar refuses cannot be forced out of the model.
class TinyChatModel {
public:
    struct Script {
        std::vector<std::string> pieces;  // the answer, one token per piece, in order
        // true: the last piece follows itself forever and the end token never comes (for
        // output and token limits; the repeated piece must keep the grammar's prefix valid).
        bool repeatLastPiece = false;
    };

    // Pieces of about the size of a real model's tokens.
    static constexpr std::size_t defaultPieceBytes = 4;
    // Each piece and the end token need a code word of their own in the 64-wide output layer.
    static constexpr std::size_t maxPieces = 8063;

    // Cuts an answer into distinct pieces at UTF-8 character boundaries, from the front: each
    // piece is the longest one of at most maxPieceBytes bytes not used before (a longer character
    // stays whole), or, when all of those are used, the shortest longer one that is not; a rest
    // that is used as a whole joins the piece before. So pieces are usually, not always, at most
    // maxPieceBytes long: count them when the number of tokens matters. Throws
    // std::invalid_argument when the answer cannot be cut (a lone line feed).
    static std::vector<std::string> cutIntoPieces(std::string_view answer,
                                                  std::size_t maxPieceBytes = defaultPieceBytes);

    // Writes a scripted model that answers with exactly `answer`, cut by cutIntoPieces.
    static void writeScripted(const std::filesystem::path& path, std::string_view answer,
                              std::size_t maxPieceBytes = defaultPieceBytes);

    // Writes a scripted model from explicit pieces. Throws std::invalid_argument when a piece is
    // empty, repeated, a lone line feed (the prompt's last token) or a marker text (llama.cpp
    // aborts on duplicate token texts), or when there are more than maxPieces pieces.
    static void writeScripted(const std::filesystem::path& path, const Script& script);

    // Writes a scripted model that knows several answers (at most four, each cut like
    // cutIntoPieces, no piece shared between them). After the prompt, the first pieces of all
    // answers score equally and highest, so a grammar that admits the beginning of exactly one
    // of them decides which answer comes out (a title and a summary from one model file, for
    // instance); without such a grammar the choice is undefined.
    static void writeScriptedChoice(const std::filesystem::path& path, const std::vector<std::string>& answers,
                                    std::size_t maxPieceBytes = defaultPieceBytes);

    // Writes a model whose weights are all random (the same for the same seed), so that decoding
    // runs the full transformer. Its output is arbitrary text, but never an end token: greedy
    // decoding always runs to the caller's token limit.
    static void writeRandom(const std::filesystem::path& path, std::uint32_t seed);
};

}  // namespace varnelo::test
