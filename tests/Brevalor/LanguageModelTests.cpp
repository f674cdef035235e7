/*
 * Tests LanguageModel against tiny chat models written into a temporary directory, either scripted
 * to emit fixed pieces or filled with random weights. Each test writes a model file, loads it,
 * tokenizes or generates, and compares the text produced or the German error message. The helpers
 * build prompts of an exact token count and answers as piece lists whose concatenation is the
 * expected output. The table-driven test puts each generation limit once at its edge and once just
 * past it. Failures are read through resultOrMeetingError and meetingErrorOf, each given the error
 * kind it expects.
 */
#include "Brevalor/LanguageModel.hpp"

#include "support/Failures.hpp"
#include "support/TempDirectory.hpp"
#include "support/TinyChatModel.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace varnelo {
namespace {

using test::TinyChatModel;

// The message expected whenever generation runs past its token allowance: the title and summary
// limits, a title that never closes, and the random-weight model.
const std::string overLimit = "Zusammenfassung überschreitet das Ausgabelimit. Kürzere Abschnitte nötig.";

// A prompt of exactly `tokens` tokens (one per byte of the tiny vocabulary) that ends with the
// line feed a scripted model answers.
std::string promptOfTokens(std::size_t tokens) {
    // Needs tokens of at least 1; promptOfTokens(20) gives 19 'a' bytes and a line feed, 20 tokens
    // in all.
    return std::string(tokens - 1, 'a') + "\n";
}

std::string joined(const std::vector<std::string>& pieces) {
    // A scripted model's full output is the plain concatenation of its pieces, so this is the
    // expected answer text.
    return std::accumulate(pieces.begin(), pieces.end(), std::string());
}

// {"title":" + `words` distinct words + "}: words + 2 pieces.
std::vector<std::string> titleOfWords(std::size_t words) {
    // titleOfWords(157) gives 159 pieces, so the end token is the 160th sampled token; 158 words
    // push the end token to the 161st.
    std::vector<std::string> pieces{R"({"title":")"};
    for (std::size_t word = 0; word < words; ++word) pieces.push_back("w" + std::to_string(word) + " ");
    pieces.push_back(R"("})");
    return pieces;
}

// A summary answer of exactly `bytes` bytes whose one point's text is made of pieces of about
// 500 bytes.
std::vector<std::string> summaryOfBytes(std::size_t bytes) {
    const std::string head = R"({"overview":[{"text":")";
    const std::string tail = R"(","ids":["s1"],"owner":null,"dueDate":null}],"decisions":[],"tasks":[],"openQuestions":[]})";
    std::vector<std::string> pieces{head};
    // Requires bytes to be at least head plus tail; left then counts the text bytes, cut into
    // pieces of 500 padded with 'y', so 1,200 text bytes become pieces of 500, 500 and 200.
    std::size_t left = bytes - head.size() - tail.size();
    for (std::size_t piece = 0; left > 0; ++piece) {
        std::string text = "p" + std::to_string(piece) + "-";
        text.resize(std::min<std::size_t>(500, left), 'y');
        left -= text.size();
        pieces.push_back(text);
    }
    pieces.push_back(tail);
    return pieces;
}

std::string textOf(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// One table row: the script the model file holds, whether a title or a summary is generated, and
// the prompt length in tokens.
struct Generation {
    std::string name;
    TinyChatModel::Script script;
    bool titleOnly;
    std::size_t promptTokens;
    std::optional<std::string> failure;  // none: the answer is the script
};

TEST(LanguageModelTest, GeneratesWithinEveryLimitAndFailsJustBeyond) {
    const std::vector<Generation> generations{
        {"title of 159 pieces, the end token as the 160th token", {titleOfWords(157)}, true, 20, std::nullopt},
        {"title of 160 pieces", {titleOfWords(158)}, true, 20, overLimit},
        {"title that never ends", {{R"({"title":")", "Wort "}, true}, true, 20, overLimit},
        {"prompt of 5,700 tokens", {TinyChatModel::cutIntoPieces(R"({"title":"Q3"})")}, true, 5700, std::nullopt},
        {"prompt of 5,701 tokens", {TinyChatModel::cutIntoPieces(R"({"title":"Q3"})")}, true, 5701,
         "Text überschreitet das lokale Kontextfenster."},
        {"output of 127,999 bytes", {summaryOfBytes(127'999)}, false, 20, std::nullopt},
        {"output of 128,000 bytes, the end token next", {summaryOfBytes(128'000)}, false, 20,
         "LLM-Ergebnis ist zu groß."},
        {"piece of 512 bytes", {{R"({"title":")", std::string(512, 'x'), R"("})"}}, true, 20, std::nullopt},
        {"piece of 513 bytes", {{R"({"title":")", std::string(513, 'x'), R"("})"}}, true, 20,
         "LLM-Textausgabe ist ungültig."},
    };
    for (const auto& generation : generations) {
        SCOPED_TRACE(generation.name);
        test::TempDirectory folder;
        TinyChatModel::writeScripted(folder / "model.gguf", generation.script);
        LanguageModel model(folder / "model.gguf");
        const std::string prompt = promptOfTokens(generation.promptTokens);
        // Confirms the prompt has exactly the intended token count, so an edge case fails only
        // because of the limit it probes.
        ASSERT_EQ(model.tokenize(prompt).size(), generation.promptTokens);

        // Yields either the generated text or the message of an invalidData error, so a single
        // comparison covers success and failure rows.
        const std::string outcome = test::resultOrMeetingError(MeetingError::Kind::invalidData, [&] {
            return textOf(model.generate(prompt, generation.titleOnly));
        });
        EXPECT_EQ(outcome, generation.failure.value_or(joined(generation.script.pieces)));
    }
}

TEST(LanguageModelTest, SummaryGenerationAllowsTwoThousandTwoHundredTokens) {
    // 2,199 pieces and the end token as the 2,200th sampled token; then one piece more.
    std::vector<std::string> fits{R"({"overview":[],"decisions":[],"tasks":[],"openQuestions":[{"text":")"};
    // One head piece, 2,197 words and one tail piece make 2,199 pieces; the end token is then the
    // 2,200th sampled token.
    for (std::size_t word = 0; word < 2197; ++word) fits.push_back("w" + std::to_string(word) + " ");
    fits.push_back(R"(","ids":["s1"],"owner":null,"dueDate":null}]})");
    std::vector<std::string> over = fits;
    // Inserting before the tail keeps the JSON valid while adding exactly one piece, so the end
    // token would be the 2,201st.
    over.insert(over.end() - 1, "one more ");
    test::TempDirectory folder;
    TinyChatModel::writeScripted(folder / "fits.gguf", {fits});
    TinyChatModel::writeScripted(folder / "over.gguf", {over});

    LanguageModel fitting(folder / "fits.gguf");
    EXPECT_EQ(textOf(fitting.generate(promptOfTokens(20), false)), joined(fits));
    LanguageModel overlong(folder / "over.gguf");
    EXPECT_EQ(test::meetingErrorOf(MeetingError::Kind::invalidData,
                                   [&] { overlong.generate(promptOfTokens(20), false); }),
              overLimit);
}

TEST(LanguageModelTest, EveryGenerationStartsFromAnEmptyContext) {
    test::TempDirectory folder;
    const std::string answer = R"({"title":"Budget für Q3"})";
    TinyChatModel::writeScripted(folder / "model.gguf", answer);
    LanguageModel model(folder / "model.gguf");

    // Two prompts of 5,700 tokens would not fit into the 8,192-token context together.
    for (int round = 0; round < 3; ++round) {
        // A context kept across calls would overflow on the second round, so three equal answers
        // show each call starts empty.
        EXPECT_EQ(textOf(model.generate(promptOfTokens(5700), true)), answer) << "round " << round;
    }
}

TEST(LanguageModelTest, TokenizesWithinItsLimits) {
    test::TempDirectory folder;
    TinyChatModel::writeScripted(folder / "model.gguf", "ok");
    LanguageModel model(folder / "model.gguf");
    const auto failure = [&](const std::string& text) {
        return test::meetingErrorOf(MeetingError::Kind::invalidData, [&] { model.tokenize(text); });
    };

    // Each chat marker counts as one token; the rest is one token per byte: "user" 4, each line
    // feed 1, and "Grüße" 7 bytes in UTF-8.
    EXPECT_EQ(model.tokenize("<|im_start|>user\nGrüße<|im_end|>\n").size(), 1 + 4 + 1 + 7 + 1 + 1);
    // 999,999 tokens are accepted and 1,000,000 fail; an empty text fails the same way, also
    // through generate.
    EXPECT_EQ(model.tokenize(std::string(999'999, 'a')).size(), 999'999U);
    EXPECT_EQ(failure(""), "Tokenisierung fehlgeschlagen.");
    EXPECT_EQ(failure(std::string(1'000'000, 'a')), "Tokenisierung fehlgeschlagen.");
    // 2,097,153 bytes is one byte over 2,097,152 and is refused by size, with its own message.
    EXPECT_EQ(failure(std::string(2'097'153, 'a')), "Zusammenfassungs-Eingabe zu groß.");
    EXPECT_EQ(test::meetingErrorOf(MeetingError::Kind::invalidData, [&] { model.generate("", true); }),
              "Tokenisierung fehlgeschlagen.");
}

TEST(LanguageModelTest, RandomWeightsRunTheWholeTransformerUpToTheTitleLimit) {
    test::TempDirectory folder;
    TinyChatModel::writeRandom(folder / "model.gguf", 7);
    LanguageModel model(folder / "model.gguf");

    // A 1,100-token prompt through real random weights must still stop at the title limit rather
    // than end on its own.
    EXPECT_EQ(test::meetingErrorOf(MeetingError::Kind::invalidData, [&] { model.generate(promptOfTokens(1100), true); }),
              overLimit);
}

TEST(LanguageModelTest, RefusesAFileThatIsNoModel) {
    test::TempDirectory folder;
    std::ofstream(folder / "model.gguf") << "kein Modell";

    // Unreadable content and a missing file are both reported as notConfigured with the same
    // message.
    EXPECT_EQ(test::meetingErrorOf(MeetingError::Kind::notConfigured, [&] { LanguageModel model(folder / "model.gguf"); }),
              "Qwen-Modell konnte nicht geladen werden.");
    EXPECT_EQ(test::meetingErrorOf(MeetingError::Kind::notConfigured, [&] { LanguageModel model(folder / "missing.gguf"); }),
              "Qwen-Modell konnte nicht geladen werden.");
}

}  // namespace
}  // namespace varnelo
