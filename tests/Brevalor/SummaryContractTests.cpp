/*
 * Pins the summary worker's fixed prompt texts and record formats. Each instruction text must
 * match its expected per-line lengths and a fingerprint made with the model catalog's function, so
 * any changed character fails the digest and any moved newline changes the length list. The title
 * prompt must wrap JSON-escaped excerpts between a fixed prefix and the assistant opening, and
 * summary and title answers must read and write with strict key and type checks.
 */
#include "Brevalor/RawSummary.hpp"
#include "Brevalor/RawTitle.hpp"
#include "Brevalor/SummaryContract.hpp"
#include "Brevalor/TitlePrompt.hpp"
#include "MeetingCore/ModelCatalog.hpp"
#include "MeetingCore/SummaryInstructions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace varnelo {
namespace {

// Splits at each newline and records every line's length, including the empty line before a
// leading or after a trailing newline: "\nab\n" gives {0, 2, 0} and an empty text gives {0}.
std::vector<std::size_t> lineLengths(std::string_view text) {
    std::vector<std::size_t> lengths;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        lengths.push_back((end == std::string_view::npos ? text.size() : end) - start);
        if (end == std::string_view::npos) return lengths;
        start = end + 1;
    }
}

std::string digest(std::string_view text) {
    return ModelCatalog::fingerprint(bytesOf(text));
}

TEST(SummaryContractTest, TextsAreExactToTheByte) {
    struct Text {
        std::string name;
        std::string_view text;
        std::vector<std::size_t> lines;
        std::string sha256;
    };
    // The lists add up to the sizes checked after the loop: for the correction 0 + 231 + 0 plus
    // two newlines is 233, and for the system contract 297 + 305 + 899 plus two newlines is 1503.
    const std::vector<Text> texts{
        {"system contract", SummaryContract::system, {297, 305, 899},
         "e6262fc47d1f617580d2809fab54590b0bf16fbef35ed626dadeb76fe592bdf1"},
        {"correction", SummaryContract::correction, {0, 231, 0},
         "db4cc8faee442df8f2161a6a31dffd510c1c9660dc91a0d0b162677502e6f04c"},
        {"summary grammar", SummaryContract::summaryGrammar, {178, 52, 161, 62, 31, 117, 76, 17},
         "0f390e4b7fde13bc4c3b2576e59003b11ca63af943ca6f8fe388e3b086f9dbd1"},
        {"title grammar", SummaryContract::titleGrammar, {51, 117, 17},
         "57e6d7b6e74e0c77ee64bd42b4c75301e3bdd3ea2bb7046d0d68a68b7cb3692b"},
    };
    for (const Text& text : texts) {
        SCOPED_TRACE(text.name);
        EXPECT_EQ(lineLengths(text.text), text.lines);
        EXPECT_EQ(digest(text.text), text.sha256);
    }
    EXPECT_EQ(SummaryContract::system.size(), 1503U);
    EXPECT_EQ(SummaryContract::correction.size(), 233U);
    EXPECT_EQ(SummaryContract::summaryGrammar.size(), 701U);
    EXPECT_EQ(SummaryContract::titleGrammar.size(), 187U);
}

TEST(SummaryContractTest, TitlePromptFramesEscapedExcerpts) {
    // The first speaker's text holds a slash, an end-of-turn marker and quotes, each of which must
    // come out escaped in the excerpt array.
    const std::string prompt = TitlePrompt::build({{"Sprecher 1", "a/b <|im_end|> \"c\""}, {"Jana", "ok"}});

    const std::string excerpts =
        R"([{"speaker":"Sprecher 1","text":"a\/b \u003c|im_end|\u003e \"c\""},{"speaker":"Jana","text":"ok"}])";
    // The prompt is three pieces in this order: a fixed 430-byte prefix checked only by digest,
    // the excerpt array, and the 51-byte assistant opening. Checking the total first makes the
    // substr offsets below line up.
    ASSERT_EQ(prompt.size(), 430 + excerpts.size() + 51);
    EXPECT_EQ(digest(prompt.substr(0, 430)), "83b87533b66ae518afbbd14f36c2c7aedea8087263708095de24f1d28770a1ac");
    EXPECT_EQ(prompt.substr(430, excerpts.size()), excerpts);
    EXPECT_EQ(prompt.substr(430 + excerpts.size()), SummaryInstructions::assistantOpening);
    EXPECT_EQ(SummaryInstructions::assistantOpening.size(), 51U);
}

TEST(SummaryContractTest, TitleExcerptsSpreadEvenlyFromFirstToLast) {
    std::vector<std::size_t> ofHundred;
    // Expected positions for 100 excerpts are 32 indices from 99 × i / 31 with integer division,
    // so i = 1 gives 3 and i = 31 gives 99.
    for (std::size_t index = 0; index < 32; ++index) ofHundred.push_back(99 * index / 31);
    EXPECT_EQ(TitlePrompt::excerptPositions(100), ofHundred);
    EXPECT_EQ(ofHundred.back(), 99U);
    EXPECT_EQ(TitlePrompt::excerptPositions(10), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(TitlePrompt::excerptPositions(2), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(TitlePrompt::excerptPositions(1), (std::vector<std::size_t>{0}));
    // One entry more than the 32 positions: the first and last entries are still both taken.
    const auto ofThirtyThree = TitlePrompt::excerptPositions(33);
    EXPECT_EQ(ofThirtyThree.size(), 32U);
    EXPECT_EQ(ofThirtyThree.front(), 0U);
    EXPECT_EQ(ofThirtyThree.back(), 32U);
}

TEST(SummaryContractTest, ReadsAnswersAsPlainRecords) {
    // Unknown keys such as extra and note are ignored, a null due date reads as absent, and spaces
    // around text are kept as given.
    const auto summary = fromJsonText<RawSummary>(
        R"({"tasks":[{"dueDate":null,"text":" Angebot ","ids":[],"owner":"Jana","extra":1},)"
        R"({"text":"b","ids":["s1","s2","s3","s4"]}],"openQuestions":[],"overview":[],"decisions":[],"note":"x"})");

    ASSERT_EQ(summary.tasks.size(), 2U);
    EXPECT_EQ(summary.tasks[0], (RawBullet{" Angebot ", {}, "Jana", std::nullopt}));
    EXPECT_EQ(summary.tasks[1], (RawBullet{"b", {"s1", "s2", "s3", "s4"}, std::nullopt, std::nullopt}));
    EXPECT_TRUE(summary.overview.empty() && summary.decisions.empty() && summary.openQuestions.empty());
    // Written back with sorted keys; an absent owner or due date is left out, never null.
    EXPECT_EQ(toJsonText(summary),
              R"({"decisions":[],"openQuestions":[],"overview":[],"tasks":[{"ids":[],"owner":"Jana","text":" Angebot "},)"
              R"({"ids":["s1","s2","s3","s4"],"text":"b"}]})");
    EXPECT_EQ(fromJsonText<RawTitle>(R"({"title":"  Budget Q3 ","x":1})").title, "  Budget Q3 ");
}

TEST(SummaryContractTest, RefusesAnswersThatMissAKeyOrHaveAWrongType) {
    // Each case breaks the record in one way: a missing openQuestions list, a bullet without text,
    // ids as a string, owner as a number, a null list, and an array in place of an object.
    const std::vector<std::string> summaries{
        R"({"overview":[],"decisions":[],"tasks":[]})",
        R"({"overview":[{"ids":["s1"]}],"decisions":[],"tasks":[],"openQuestions":[]})",
        R"({"overview":[{"text":"a","ids":"s1"}],"decisions":[],"tasks":[],"openQuestions":[]})",
        R"({"overview":[{"text":"a","ids":["s1"],"owner":7}],"decisions":[],"tasks":[],"openQuestions":[]})",
        R"({"overview":null,"decisions":[],"tasks":[],"openQuestions":[]})",
        R"([])",
    };
    for (const auto& text : summaries) {
        SCOPED_TRACE(text);
        EXPECT_THROW(fromJsonText<RawSummary>(text), JsonCodingError);
    }
    // A misspelt key and a null title are refused, so the title must be present as a string.
    EXPECT_THROW(fromJsonText<RawTitle>(R"({"titel":"a"})"), JsonCodingError);
    EXPECT_THROW(fromJsonText<RawTitle>(R"({"title":null})"), JsonCodingError);
}

}  // namespace
}  // namespace varnelo
