/*
 * Tests SummarySettingsForm, which edits the base summary prompt. The counter and limit check
 * count characters as the user sees them, so a letter with a combining accent or a flag made of
 * two code points counts as one. save() trims the prompt and stores it in "summary-defaults.json"
 * through the inference controller, while the typed text stays in the form.
 */
#include "support/app/RecorderHarness.hpp"

#include "MeetingCore/SummaryInstructions.hpp"
#include "MeetingCore/WorkerLock.hpp"
#include "VarneloApp/viewmodel/settings/SummarySettingsForm.hpp"
#include "support/FileTree.hpp"

#include <gtest/gtest.h>

#include <string>

namespace varnelo::test {
namespace {

// The core's message when the prompt exceeds its limit.
constexpr const char* tooLong =
    "Der Grund-Prompt darf höchstens 3.000 Zeichen und der Meeting-Hinweis höchstens 1.500 Zeichen enthalten.";

// Builds text out of multi-code-point characters.
std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t index = 0; index < times; ++index) text += piece;
    return text;
}

class SummarySettingsPane : public ::testing::Test {
protected:
    void SetUp() override {
        model = &harness.make();
        form.load(model->inference());
    }
    InferenceController& inference() const { return model->inference(); }
    std::string storedPrompt() const { return SummaryInstructions::loadDefaults(harness.dataFolder()).basePrompt; }

    RecorderHarness harness;
    RecorderViewModel* model = nullptr;
    SummarySettingsForm form;
};

TEST_F(SummarySettingsPane, TheCounterCountsCharactersOfTheUntrimmedTextAgainstTheLimit) {
    EXPECT_EQ(form.prompt(), SummaryInstructions::defaultBasePrompt);
    // The form starts on the default prompt, which is already stored, so there is nothing to save.
    EXPECT_FALSE(form.canSave(inference())) << "unchanged";
    const struct {
        const char* name;
        std::string prompt;
        const char* counter;
        bool over;
    } cases[] = {
        {"empty", "", "0 / 3.000 Zeichen", false},
        {"3000 letters", std::string(3000, 'a'), "3000 / 3.000 Zeichen", false},
        {"3000 letters and a line break", std::string(3000, 'a') + "\n", "3001 / 3.000 Zeichen", true},
        {"3001 letters", std::string(3001, 'a'), "3001 / 3.000 Zeichen", true},
        {"3000 letters with combining accents", repeated("e\u0301", 3000), "3000 / 3.000 Zeichen", false},
        {"3000 flags", repeated("\U0001F1E9\U0001F1EA", 3000), "3000 / 3.000 Zeichen", false},
    };
    // The count uses the untrimmed text, so 3000 letters plus a line break read 3001 and go over.
    // 3000 copies of "e" plus U+0301 count as 3000, as do 3000 flag pairs.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        form.setPrompt(testCase.prompt);
        EXPECT_EQ(form.counterText(), testCase.counter);
        EXPECT_EQ(form.overLimit(), testCase.over);
        // Every case differs from the stored prompt, so saving is allowed exactly when the text is
        // within the limit.
        EXPECT_EQ(form.canSave(inference()), !testCase.over);
    }
}

TEST_F(SummarySettingsPane, SavingStoresTheTrimmedPromptAndKeepsTheTypedText) {
    form.setPrompt("  Kurz und knapp.\n");
    form.save(inference());
    EXPECT_EQ(form.message(), "Gespeichert. Gilt ab der nächsten Zusammenfassung.");
    EXPECT_EQ(storedPrompt(), "Kurz und knapp.");
    EXPECT_EQ(permissionsOf(harness.dataFolder() / "summary-defaults.json"), 0600u);
    // The stored prompt is trimmed, while the form keeps the text exactly as typed.
    EXPECT_EQ(form.prompt(), "  Kurz und knapp.\n");
    EXPECT_TRUE(form.canSave(inference())) << "the typed text still differs from the stored one";

    // A 3,001-character prompt is refused by the core with its message, the stored one stays.
    form.setPrompt(std::string(3001, 'a'));
    form.save(inference());
    EXPECT_EQ(form.message(), tooLong);
    EXPECT_EQ(storedPrompt(), "Kurz und knapp.");

    // insertDefault() only fills the field with the default prompt and marks it as not yet saved;
    // the store is untouched.
    form.insertDefault();
    EXPECT_EQ(form.message(), "Noch nicht gespeichert.");
    EXPECT_EQ(form.prompt(), SummaryInstructions::defaultBasePrompt);
    EXPECT_EQ(storedPrompt(), "Kurz und knapp.");

    // An empty prompt can be stored.
    form.setPrompt("   ");
    form.save(inference());
    EXPECT_EQ(storedPrompt(), "");
}

TEST(SummarySettingsForm, WithoutTheJobDatabaseSavingSaysSo) {
    RecorderHarness harness;
    std::filesystem::create_directories(harness.dataFolder());
    // With the data folder locked by another process, this form reports local storage as
    // unavailable rather than the library.
    const WorkerLock otherApp(harness.dataFolder(), WorkerLock::Purpose::application);
    RecorderViewModel& model = harness.make();
    SummarySettingsForm form;
    form.setPrompt("Neu");
    form.save(model.inference());
    EXPECT_EQ(form.message(), "Lokaler Speicher ist nicht verfügbar.");
}

}  // namespace
}  // namespace varnelo::test
