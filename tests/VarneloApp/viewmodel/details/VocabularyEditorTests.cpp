/*
 * Tests the vocabulary form. It adds one trimmed phrase to the caller's list, or refuses with one
 * of three messages and leaves both the list and the typed entry as they were. A successful add
 * also rewrites the existing list trimmed and without case repeats. Removing a phrase clears the
 * message.
 */
#include "VarneloApp/viewmodel/details/VocabularyEditor.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnelo {
namespace {

// Shown whenever the list already holds 100 or more words, whatever was typed.
constexpr const char* tooMany = "Bitte Deutsch oder Automatisch, Stärke 1–3 und höchstens 100 Begriffe wählen.";
// Length counts user-perceived characters: 100 pairs of "e" plus a combining accent pass, while
// 101 plain letters fail. Tabs, zero-width spaces and control characters are refused.
constexpr const char* badWord = "Ein Begriff darf maximal 100 Zeichen und keine Steuerzeichen enthalten.";
constexpr const char* duplicate = "Dieses Wort ist bereits hinzugefügt.";

std::vector<std::string> numbered(int count) {
    std::vector<std::string> words;
    for (int index = 0; index < count; ++index) words.push_back("Wort" + std::to_string(index));
    return words;
}

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int index = 0; index < times; ++index) text += piece;
    return text;
}

TEST(VocabularyEditor, AddsAWordOrSaysWhyNotLeavingListAndEntryAsTheyWere) {
    const struct {
        const char* name;
        std::vector<std::string> list;
        std::string typed;
        std::vector<std::string> after;  // empty: the list stays as it was
        const char* message;
    } cases[] = {
        {"blanks around it are trimmed", {"Varnelo"}, "  Kubernetes \n", {"Varnelo", "Kubernetes"}, ""},
        {"inner spaces make one phrase", {}, "Deutsche Bahn", {"Deutsche Bahn"}, ""},
        {"other letter case is the same word", {"Kubernetes"}, "KUBERNETES", {}, duplicate},
        {"an umlaut makes another word", {"Muller"}, "Müller", {"Muller", "Müller"}, ""},
        {"exactly 100 characters", {}, repeated("a", 100), {repeated("a", 100)}, ""},
        {"101 characters", {}, repeated("a", 101), {}, badWord},
        {"100 letters with combining accents count 100", {}, repeated("e\u0301", 100), {repeated("e\u0301", 100)}, ""},
        {"a tab inside", {}, "Ein\tWort", {}, badWord},
        {"a zero-width space inside", {}, "Ein\u200bWort", {}, badWord},
        {"a control character inside", {}, "Ein\u0007Wort", {}, badWord},
        {"a 101st word", numbered(100), "Neu", {}, tooMany},
        {"one of 100 again in capitals", numbered(100), "WORT7", {}, duplicate},
        {"a list that already holds 101", numbered(101), "Neu", {}, tooMany},
    };
    // A fresh form per case. `refused` is read from an empty `after`, so each refused case also
    // checks that the list and the entry are untouched. With 100 words, a capitalised repeat
    // reports the duplicate, so that check comes before the count.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        VocabularyEditor form;
        std::vector<std::string> phrases = testCase.list;
        form.setInput(testCase.typed);
        const bool changed = form.add(phrases);
        const bool refused = testCase.after.empty();
        EXPECT_EQ(changed, !refused);
        EXPECT_EQ(phrases, refused ? testCase.list : testCase.after);
        EXPECT_EQ(form.message(), testCase.message);
        EXPECT_EQ(form.input(), refused ? testCase.typed : "");
    }
}

TEST(VocabularyEditor, ABlankEntryDoesNothingAndRemovingClearsTheMessageButNotTheEntry) {
    VocabularyEditor form;
    std::vector<std::string> phrases{"Alpha", "Beta"};
    form.setInput("alpha");
    EXPECT_FALSE(form.add(phrases));
    EXPECT_EQ(form.message(), duplicate);

    form.setInput(" \n\t ");
    EXPECT_FALSE(form.canAdd());
    EXPECT_FALSE(form.add(phrases));
    EXPECT_EQ(form.message(), duplicate) << "a blank entry is no attempt";

    form.setInput("Gamma");
    // Removal is by exact text and leaves the typed entry alone.
    form.remove(phrases, "Alpha");
    EXPECT_EQ(phrases, std::vector<std::string>{"Beta"});
    EXPECT_EQ(form.message(), "");
    EXPECT_EQ(form.input(), "Gamma");
}

TEST(VocabularyEditor, TheNextAddNormalisesAListThatHoldsAWordTwice) {
    VocabularyEditor form;
    std::vector<std::string> phrases{"Varnelo", "VARNELO", " Tessivo "};
    form.setInput("Brevalor");
    EXPECT_TRUE(form.add(phrases));
    // The add trims " Tessivo " and drops "VARNELO" as a case repeat of the earlier "Varnelo",
    // keeping first occurrences in their order, and only then appends the new word.
    EXPECT_EQ(phrases, (std::vector<std::string>{"Varnelo", "Tessivo", "Brevalor"}));
}

}  // namespace
}  // namespace varnelo
