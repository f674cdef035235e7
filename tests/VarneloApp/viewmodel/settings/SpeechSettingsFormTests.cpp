/*
 * Tests SpeechSettingsForm, which edits a copy of the speech configuration taken from the
 * inference controller and saves it as the defaults in "speech-defaults.json". The fixture loads
 * the form from the model's inference controller, and stored() reads the defaults back from disk.
 * The tests check how phrases are normalised, that fields hidden for Parakeet are kept, that
 * refused input leaves both the file and the running configuration alone, and how a write failure
 * is reported.
 */
#include "support/app/RecorderHarness.hpp"

#include "MeetingCore/SpeechConfiguration.hpp"
#include "VarneloApp/viewmodel/settings/SpeechSettingsForm.hpp"
#include "VarneloApp/viewmodel/details/VocabularyEditor.hpp"
#include "support/FileTree.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace varnelo::test {
namespace {

// Message after a successful save.
constexpr const char* savedMessage = "Gespeichert. Gilt für neue Aufnahmen und „Erneut verarbeiten“.";

class SpeechSettingsPane : public ::testing::Test {
protected:
    void SetUp() override {
        model = &harness.make();
        form.load(model->inference());
    }
    std::filesystem::path defaultsFile() const { return harness.dataFolder() / "speech-defaults.json"; }
    SpeechConfiguration stored() const { return SpeechConfiguration::loadDefaults(harness.dataFolder()); }

    RecorderHarness harness;
    RecorderViewModel* model = nullptr;
    SpeechSettingsForm form;
};

TEST_F(SpeechSettingsPane, StartsFromTheStoredDefaultsAndStoresTheNormalisedWords) {
    EXPECT_EQ(form.configuration(), SpeechConfiguration::initialDefaults());
    // Phrases are trimmed, blank ones dropped and duplicates removed regardless of case, keeping
    // the first spelling: the four entries become "Kubernetes" and "Varnelo".
    form.editable().phrases = {"  Kubernetes ", " ", "Varnelo", "KUBERNETES"};
    form.editable().boost = 3.0f;
    form.save(model->inference());
    EXPECT_EQ(form.message(), savedMessage);
    EXPECT_EQ(form.configuration().phrases, (std::vector<std::string>{"Kubernetes", "Varnelo"}))
        << "the pane shows the stored list at once";
    EXPECT_EQ(stored(), form.configuration());
    // The defaults file is readable and writable by its owner only.
    EXPECT_EQ(permissionsOf(defaultsFile()), 0600u);

    // Saving again without a change writes the same and says so again.
    form.save(model->inference());
    EXPECT_EQ(form.message(), savedMessage);
}

TEST_F(SpeechSettingsPane, ParakeetKeepsTheHiddenLanguageAndBoost) {
    form.editable().language = "auto";
    form.editable().boost = 1.0f;
    form.editable().model = SpeechModel::parakeet;
    // Parakeet hides the Nemotron choices, but the save still stores the language and boost
    // entered for them.
    EXPECT_FALSE(form.showsNemotronChoices());
    form.save(model->inference());
    EXPECT_EQ(stored().language, "auto");
    EXPECT_EQ(stored().boost, 1.0f);
    EXPECT_EQ(stored().model, SpeechModel::parakeet);
}

TEST_F(SpeechSettingsPane, RefusedWordsKeepTheEditsAndTheStoredFile) {
    form.editable().phrases = {"Varnelo"};
    form.save(model->inference());
    // The file after a good save, so each refused case can prove it was not rewritten.
    const std::string before = fileContent(defaultsFile());

    // Too many phrases, a control character, and a phrase one character over 100 are each refused
    // with the message shown.
    const struct {
        const char* name;
        std::vector<std::string> phrases;
        const char* message;
    } cases[] = {
        {"101 words", std::vector<std::string>(101, "Wort"),
         "Bitte Deutsch oder Automatisch, Stärke 1–3 und höchstens 100 Begriffe wählen."},
        {"a control character", {"Ein\u0001Wort"}, "Ein Begriff darf maximal 100 Zeichen und keine Steuerzeichen enthalten."},
        {"a word of 101 characters", {std::string(101, 'a')},
         "Ein Begriff darf maximal 100 Zeichen und keine Steuerzeichen enthalten."},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        form.editable().phrases = testCase.phrases;
        form.save(model->inference());
        EXPECT_EQ(form.message(), testCase.message);
        // The form keeps the refused phrases for further editing.
        EXPECT_EQ(form.configuration().phrases, testCase.phrases);
        EXPECT_EQ(fileContent(defaultsFile()), before);
        // The inference controller's configuration stays at the last good save.
        EXPECT_EQ(model->inference().speechConfiguration().phrases, std::vector<std::string>{"Varnelo"});
    }

    // Appearing again replaces unsaved edits with the stored defaults; the message stays.
    form.load(model->inference());
    EXPECT_EQ(form.configuration().phrases, std::vector<std::string>{"Varnelo"});
    // load() replaces unsaved edits but leaves the last message in place.
    EXPECT_NE(form.message(), savedMessage);
}

TEST_F(SpeechSettingsPane, AWriteFailureIsReportedAndTheDefaultsStay) {
    // A folder where the file belongs: it cannot be replaced.
    std::filesystem::create_directory(defaultsFile());
    form.editable().phrases = {"Varnelo"};
    form.save(model->inference());
    EXPECT_FALSE(form.message().empty());
    EXPECT_NE(form.message(), savedMessage);
    // The in-memory defaults stay at the initial configuration when the file cannot be written.
    EXPECT_EQ(model->inference().speechConfiguration(), SpeechConfiguration::initialDefaults());
    EXPECT_EQ(form.configuration().phrases, std::vector<std::string>{"Varnelo"});
}

}  // namespace
}  // namespace varnelo::test
