/*
 * Tests the model files that TinyChatModel writes by loading them with GreedyChat and checking the
 * decoded text, the token counts and the end flag. Each test writes its model into a fresh
 * temporary folder. Scripted models must give back their pieces in order under greedy decoding and
 * then an end token. A choice model must give the answer that a grammar admits, and random models
 * must run to the token limit with output that depends on the seed. Further tests cover how
 * answers are cut into pieces, which scripts are refused, how chat markers tokenize, and writes
 * that fail.
 */
#include "GreedyChat.hpp"

#include "support/TempDirectory.hpp"
#include "support/TinyChatModel.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <numeric>

namespace varnelo::test {
namespace {

// The GBNF rule set for a JSON object with a single "title" string. Strings allow the JSON escapes
// and exclude raw control characters.
const std::string titleGrammar =
    R"(root ::= "{" ws "\"title\"" ws ":" ws string "}" ws)"
    "\n"
    R"(string ::= "\"" ([^"\\\x00-\x1F] | "\\" (["\\/bfnrt] | "u" [0-9a-fA-F] [0-9a-fA-F] [0-9a-fA-F] [0-9a-fA-F]))* "\"" ws)"
    "\n"
    R"(ws ::= [ \t\n\r]*)";

// Requires four lists in a fixed key order. Each bullet has a text, one to three ids, and an owner
// and dueDate that are either a string or null.
const std::string summaryGrammar =
    R"(root ::= "{" ws "\"overview\"" ws ":" ws bullets "," ws "\"decisions\"" ws ":" ws bullets "," ws "\"tasks\"" ws ":" ws bullets "," ws "\"openQuestions\"" ws ":" ws bullets "}" ws)"
    "\n"
    R"(bullets ::= "[" ws (bullet ("," ws bullet)*)? "]" ws)"
    "\n"
    R"(bullet ::= "{" ws "\"text\"" ws ":" ws string "," ws "\"ids\"" ws ":" ws ids "," ws "\"owner\"" ws ":" ws nullable "," ws "\"dueDate\"" ws ":" ws nullable "}" ws)"
    "\n"
    R"(ids ::= "[" ws string ("," ws string ("," ws string)?)? "]" ws)"
    "\n"
    R"(nullable ::= string | "null" ws)"
    "\n"
    R"(string ::= "\"" ([^"\\\x00-\x1F] | "\\" (["\\/bfnrt] | "u" [0-9a-fA-F] [0-9a-fA-F] [0-9a-fA-F] [0-9a-fA-F]))* "\"" ws)"
    "\n"
    R"(number ::= "-"? ([0-9] | [1-9] [0-9]*) ("." [0-9]+)? ([eE] [+-]? [0-9]+)? ws)"
    "\n"
    R"(ws ::= [ \t\n\r]*)";

// Wraps the user text in chat markers and ends with an empty think block, so the answer starts
// right after the prompt's last line feed.
std::string chatPrompt(const std::string& user) {
    return "<|im_start|>system\nAntworte ausschließlich als JSON. /no_think<|im_end|>\n<|im_start|>user\n" + user +
           "<|im_end|>\n<|im_start|>assistant\n<think>\n\n</think>\n";
}

// About 1,300 bytes: the prompt is fed as three batches.
std::string longExcerpts() {
    // The speaker number cycles 1, 2, 3 through segment % 3 + 1 over 24 segments.
    std::string excerpts = "Gesprächsauszüge: [";
    for (int segment = 0; segment < 24; ++segment) {
        excerpts += R"({"speaker":"Sprecher )" + std::to_string(segment % 3 + 1) +
                    R"(","text":"Wir planen das Budget für Q3."},)";
    }
    return excerpts + "]";
}

// The text a scripted model should produce when it emits every piece once and in order.
std::string joined(const std::vector<std::string>& pieces) {
    return std::accumulate(pieces.begin(), pieces.end(), std::string());
}

// `{"title":"` + `count` distinct words + `"}`: count + 2 pieces.
std::vector<std::string> titleOfWords(int count) {
    // For example, titleOfWords(2) gives the pieces `{"title":"`, `w0 `, `w1 ` and `"}`;
    // titleOfWords(157) gives the 159 pieces used below.
    std::vector<std::string> pieces{R"({"title":")"};
    for (int word = 0; word < count; ++word) {
        pieces.push_back("w" + std::to_string(word) + " ");
    }
    pieces.push_back(R"("})");
    return pieces;
}

// Repeats keys such as "text" and "ids" many times and contains escaped quotes, so cutting it into
// pieces has to keep those pieces distinct. The final line feed is admitted by the grammar's
// trailing ws.
const std::string summaryAnswer =
    R"({"overview":[{"text":"Das Budget für Q3 steht.","ids":["s1","s4"],"owner":null,"dueDate":null},)"
    R"({"text":"Die Einführung verschiebt sich.","ids":["s7"],"owner":null,"dueDate":null}],)"
    R"("decisions":[{"text":"Das Team nimmt Anbieter B.","ids":["s9","s10","s12"],"owner":null,"dueDate":null}],)"
    R"("tasks":[{"text":"Angebot anfordern","ids":["s14"],"owner":"Jana","dueDate":"Freitag"},)"
    R"({"text":"Zeitplan \"neu\" schreiben","ids":["s15"],"owner":"Tom","dueDate":null}],)"
    "\"openQuestions\":[]}\n";

// One scripted model, the grammar to decode under (nullopt for none), and the user text placed in
// chatPrompt.
struct ScriptedCase {
    std::string name;
    TinyChatModel::Script script;
    std::optional<std::string> grammar;
    std::string user;
};

// Every case must reproduce its script exactly and end on its own, using one token per piece plus
// the end token.
TEST(TinyChatModelTest, ScriptedModelAnswersExactlyUnderGreedyDecoding) {
    const std::vector<ScriptedCase> cases{
        {"title with umlauts in small pieces",
         {TinyChatModel::cutIntoPieces(R"({"title":"Budgetplanung für das dritte Quartal"})")}, titleGrammar,
         "Gesprächsauszüge: []"},
        {"summary with repeated keys after a three-batch prompt", {TinyChatModel::cutIntoPieces(summaryAnswer)},
         summaryGrammar, longExcerpts()},
        {"title of 159 pieces, the end token as the 160th token", {titleOfWords(157)}, titleGrammar, "x"},
        {"whole answer as one token", {TinyChatModel::cutIntoPieces(R"({"title":"Kurz"})", 100)}, titleGrammar, "x"},
        {"plain text without a grammar", {TinyChatModel::cutIntoPieces("Zeile eins\nZeile zwei\n\n", 3)},
         std::nullopt, "x"},
    };
    // Each case gets its own folder and model, so every GreedyChat starts and frees its own
    // backend.
    for (const auto& scripted : cases) {
        SCOPED_TRACE(scripted.name);
        TempDirectory folder;
        TinyChatModel::writeScripted(folder / "model.gguf", scripted.script);
        GreedyChat chat(folder / "model.gguf");

        // A limit of 2,200 is above the token count of every case, so ended can only come from an
        // end token.
        const auto generation = chat.generate(chatPrompt(scripted.user), scripted.grammar, 2200);

        EXPECT_EQ(generation.text, joined(scripted.script.pieces));
        EXPECT_TRUE(generation.ended);
        EXPECT_EQ(generation.tokens.size(), scripted.script.pieces.size() + 1);
    }
}

// The true flag makes the script repeat its last piece, so the end token never comes and the
// 160-token limit stops the generation.
TEST(TinyChatModelTest, RepeatedLastPieceNeverEnds) {
    TempDirectory folder;
    TinyChatModel::writeScripted(folder / "model.gguf", {{R"({"title":")", "Wort "}, true});
    GreedyChat chat(folder / "model.gguf");

    const auto generation = chat.generate(chatPrompt("x"), titleGrammar, 160);

    // One title piece plus 159 repeats makes 160 tokens, which is exactly the limit.
    std::string expected = R"({"title":")";
    for (int word = 1; word < 160; ++word) {
        expected += "Wort ";
    }
    EXPECT_EQ(generation.text, expected);
    EXPECT_FALSE(generation.ended);
}

// Both calls use the same chat, which the clear in generate makes independent. Under the title
// grammar the scripted text is masked, so the greedy pick falls to the best token that is allowed,
// and that must open with '{'.
TEST(TinyChatModelTest, GrammarMasksAnAnswerItRefuses) {
    TempDirectory folder;
    TinyChatModel::writeScripted(folder / "model.gguf", "Kein JSON");
    GreedyChat chat(folder / "model.gguf");

    const auto free = chat.generate(chatPrompt("x"), std::nullopt, 20);
    const auto constrained = chat.generate(chatPrompt("x"), titleGrammar, 20);

    EXPECT_EQ(free.text, "Kein JSON");
    ASSERT_FALSE(constrained.text.empty());
    EXPECT_EQ(constrained.text.front(), '{');
    EXPECT_FALSE(constrained.ended);
}

// Each grammar admits only one of the two answers, so the choice model must follow the grammar it
// is given. An empty list of choices is refused with invalid_argument.
TEST(TinyChatModelTest, AChoiceModelGivesTheAnswerTheGrammarAdmits) {
    // Both answers share most of their text ("Budget", keys, quotes): the pieces must still be
    // distinct across the two.
    const std::string title = R"({"title":"Das Budget für Q3"})";
    TempDirectory folder;
    TinyChatModel::writeScriptedChoice(folder / "model.gguf", {title, summaryAnswer});
    GreedyChat chat(folder / "model.gguf");

    const auto titled = chat.generate(chatPrompt("x"), titleGrammar, 400);
    const auto summarised = chat.generate(chatPrompt(longExcerpts()), summaryGrammar, 400);

    EXPECT_EQ(titled.text, title);
    EXPECT_TRUE(titled.ended);
    EXPECT_EQ(summarised.text, summaryAnswer);
    EXPECT_TRUE(summarised.ended);
    EXPECT_THROW(TinyChatModel::writeScriptedChoice(folder / "none.gguf", {}), std::invalid_argument);
}

// Checks cutIntoPieces against a table of answers, byte limits and expected pieces. For example,
// "abcabc" with a 3-byte limit takes "abc" first; since that text is used, the second half is cut
// as "ab" and "c".
TEST(TinyChatModelTest, CutsAnswersIntoDistinctPieces) {
    struct Cut {
        std::string answer;
        std::size_t maxPieceBytes;
        std::vector<std::string> pieces;
    };
    const std::vector<Cut> cuts{
        {"abcabc", 3, {"abc", "ab", "c"}},
        {"für", 1, {"f", "ü", "r"}},            // a character stays whole
        {"aaaaaa", 1, {"a", "aa", "aaa"}},      // all short pieces used: the shortest longer one
        {"a\n\nb", 2, {"a\n", "\nb"}},           // a lone line feed would be the prompt's last token
        {"<think>x", 7, {"<think", ">x"}},      // a marker text is taken already
        {"abc\n", 3, {"abc\n"}},                // a rest that fits no piece joins the one before
        {"", 4, {}},
    };
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.answer);
        EXPECT_EQ(TinyChatModel::cutIntoPieces(cut.answer, cut.maxPieceBytes), cut.pieces);
    }
    // An answer that is a single line feed has no other cut, so it is refused.
    EXPECT_THROW(TinyChatModel::cutIntoPieces("\n"), std::invalid_argument);
}

// Refused scripts: an empty piece, a repeated piece, a lone line feed, marker texts the prompt
// already uses, and one piece more than maxPieces. A refused script must leave no file behind.
TEST(TinyChatModelTest, RefusesScriptsThatWouldRepeatATokenText) {
    TempDirectory folder;
    std::vector<std::string> tooMany;
    // The <= gives maxPieces + 1 pieces.
    for (std::size_t piece = 0; piece <= TinyChatModel::maxPieces; ++piece) {
        tooMany.push_back("p" + std::to_string(piece));
    }
    const std::vector<std::vector<std::string>> refused{
        {"ab", ""}, {"ab", "cd", "ab"}, {"ab", "\n"}, {"<|im_end|>"}, {"</think>", "x"}, tooMany,
    };
    for (const auto& pieces : refused) {
        // Every refused list has at least one piece, so front() is there to name the trace.
        SCOPED_TRACE(pieces.front());
        EXPECT_THROW(TinyChatModel::writeScripted(folder / "model.gguf", {pieces}), std::invalid_argument);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "model.gguf"));
}

// Builds the longest script that is allowed and checks in one pass that each piece's token is the
// greedy successor of the one before, starting from the prompt's final line feed.
TEST(TinyChatModelTest, EveryPieceOfTheLongestScriptLeadsToTheNext) {
    TempDirectory folder;
    std::vector<std::string> pieces;
    for (std::size_t piece = 0; piece < TinyChatModel::maxPieces; ++piece) {
        pieces.push_back("p" + std::to_string(piece));
    }
    TinyChatModel::writeScripted(folder / "model.gguf", {pieces});
    GreedyChat chat(folder / "model.gguf");
    // Renders every vocabulary token and maps its text back to the token. Where two tokens render
    // the same text, the later one wins, but the distinct "p<n>" pieces each map to exactly one
    // token.
    std::map<std::string, llama_token> tokenOfPiece;
    for (llama_token token = 0; token < llama_vocab_n_tokens(chat.vocab()); ++token) {
        tokenOfPiece[chat.piece(token)] = token;
    }
    std::vector<llama_token> chain = chat.tokenize("\n");
    for (const auto& piece : pieces) {
        chain.push_back(tokenOfPiece.at(piece));
    }

    // Each position sees only its own token, so one pass over the whole chain shows every step
    // that greedy decoding would take (a generation of 8,064 tokens would take far longer).
    const auto best = chat.bestNextTokens(chain);

    // bestNextTokens gives one answer for each position, including the last.
    ASSERT_EQ(best.size(), chain.size());
    for (std::size_t link = 0; link + 1 < chain.size(); ++link) {
        ASSERT_EQ(best[link], chain[link + 1]) << "after piece " << link;
    }
    // After the final piece, the best next token must end the generation.
    EXPECT_TRUE(llama_vocab_is_eog(chat.vocab(), best.back()));
}

// Each chat marker must be a single token, and every other byte a token of its own.
TEST(TinyChatModelTest, TokenizesOneTokenPerMarkerAndPerOtherByte) {
    TempDirectory folder;
    TinyChatModel::writeScripted(folder / "model.gguf", "ok");
    GreedyChat chat(folder / "model.gguf");
    const auto token = [&](const std::string& marker) {
        const auto tokens = chat.tokenize(marker);
        EXPECT_EQ(tokens.size(), 1U) << marker;
        return tokens.front();
    };

    const std::string text = "Grüße, Jana";
    const auto tokens = chat.tokenize("<|im_start|>user\n" + text + "<|im_end|>\n<think>\n\n</think>\n");

    // Counts: <|im_start|> 1, "user\n" 5, the text one token per byte (text.size() counts the two
    // bytes each of ü and ß), <|im_end|> 1, "\n" 1, <think> 1, "\n\n" 2, </think> 1, "\n" 1.
    EXPECT_EQ(tokens.size(), 1 + 5 + text.size() + 1 + 1 + 1 + 2 + 1 + 1);
    EXPECT_EQ(tokens.front(), token("<|im_start|>"));  // no start token is added
    EXPECT_TRUE(llama_vocab_is_eog(chat.vocab(), token("<|im_end|>")));
    EXPECT_TRUE(llama_vocab_is_eog(chat.vocab(), token("<|endoftext|>")));
    for (const std::string other : {"<|im_start|>", "<think>", "</think>", "\n"}) {
        EXPECT_FALSE(llama_vocab_is_eog(chat.vocab(), token(other))) << other;
    }
    // An empty text gives no tokens, so no special token is added to it either.
    EXPECT_TRUE(chat.tokenize("").empty());
}

// Random models seeded 7 and 8 must never end within 48 tokens, whether a grammar is used or not.
// The same model and prompt must repeat exactly, and a different seed must differ.
TEST(TinyChatModelTest, RandomModelRunsToTheTokenLimit) {
    TempDirectory folder;
    TinyChatModel::writeRandom(folder / "seven.gguf", 7);
    TinyChatModel::writeRandom(folder / "eight.gguf", 8);
    GreedyChat seven(folder / "seven.gguf");
    GreedyChat eight(folder / "eight.gguf");
    const auto prompt = chatPrompt(longExcerpts());

    const auto first = seven.generate(prompt, std::nullopt, 48);
    const auto again = seven.generate(prompt, std::nullopt, 48);
    const auto otherSeed = eight.generate(prompt, std::nullopt, 48);
    const auto constrained = seven.generate(prompt, titleGrammar, 48);

    EXPECT_EQ(first.tokens.size(), 48U);
    EXPECT_FALSE(first.ended);
    EXPECT_EQ(again.tokens, first.tokens);  // nothing of the first generation is left in the context
    EXPECT_NE(otherSeed.tokens, first.tokens);
    EXPECT_EQ(constrained.tokens.size(), 48U);
    EXPECT_FALSE(constrained.ended);
    ASSERT_FALSE(constrained.text.empty());
    EXPECT_EQ(constrained.text.front(), '{');
}

// A path below a regular file cannot be created, so both writers must report a runtime_error.
TEST(TinyChatModelTest, ReportsAModelFileThatCannotBeWritten) {
    TempDirectory folder;
    std::ofstream(folder / "plain-file") << "x";

    EXPECT_THROW(TinyChatModel::writeScripted(folder / "plain-file" / "model.gguf", "ok"), std::runtime_error);
    EXPECT_THROW(TinyChatModel::writeRandom(folder / "plain-file" / "model.gguf", 1), std::runtime_error);
}

}  // namespace
}  // namespace varnelo::test
