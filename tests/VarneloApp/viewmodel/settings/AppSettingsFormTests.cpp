/*
 * Tests the general settings form's choice of data folder and its appearance setting. The fixture
 * builds a recorder view model on the default data folder through RecorderHarness, then an
 * AppSettingsForm over the harness preferences, a scripted folder chooser and the model's running
 * root. choose() scripts the chooser's answer and reports whether the form called its completion
 * callback, and stored() reads back the "localDataDirectory" preference the form writes. The tests
 * check four things: a choice is only stored for the next start; any spelling of the running
 * folder is no change; unsuitable folders are refused with a reason; an answer that arrives after
 * the form is gone has no effect.
 */
#include "support/app/RecorderHarness.hpp"
#include "support/app/ScriptedFolderChooser.hpp"

#include "MeetingCore/DataDirectoryPreference.hpp"
#include "VarneloApp/viewmodel/settings/AppSettingsForm.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace varnelo::test {
namespace {

// The form's message for a chosen folder that already holds unrelated files.
constexpr const char* notADataFolder = "Bitte einen leeren Ordner oder einen vorhandenen Tessivo-Datenordner wählen.";
// The form's message when the chosen folder does not exist.
constexpr const char* unreachable =
    "Der gewählte Datenordner ist nicht erreichbar. Bitte das Laufwerk verbinden oder in den Einstellungen einen "
    "anderen Ordner wählen.";

// The general settings over a view model that runs on the default data folder, as at a first
// start, with the folder chooser answered by the test.
class DataFolderChoice : public ::testing::Test {
protected:
    void SetUp() override {
        model = &harness.make(std::nullopt);
        // The form gets the running root so it can compare the stored preference against the
        // folder actually in use.
        form = std::make_unique<AppSettingsForm>(harness.preferences, chooser, model->root());
    }
    std::filesystem::path folder(const std::string& name) const {
        // Each named folder sits under the harness temp directory; create_directories does not
        // fail when it already exists, so a test can ask for the same name twice.
        const std::filesystem::path made = harness.temp / name;
        std::filesystem::create_directories(made);
        return made;
    }
    // Chooses `answer` in the folder chooser; true when the form reported the answer taken in.
    bool choose(std::optional<std::filesystem::path> answer) {
        // A nullopt answer stands for the user cancelling the chooser.
        chooser.chosenFolder = std::move(answer);
        // Stays false unless the form calls the completion callback synchronously during
        // chooseDataDirectory.
        bool taken = false;
        form->chooseDataDirectory([&] { taken = true; });
        return taken;
    }
    // nullopt means nothing has been stored yet, which the late-answer test relies on.
    std::optional<std::string> stored() const { return harness.preferences.string("localDataDirectory"); }

    // Members are destroyed in reverse order, so the form goes first, then the model pointer, then
    // the harness that owns the model.
    RecorderHarness harness;
    ScriptedFolderChooser chooser;
    RecorderViewModel* model = nullptr;
    std::unique_ptr<AppSettingsForm> form;
};

TEST_F(DataFolderChoice, AFirstStartShowsNoPendingChange) {
    EXPECT_EQ(model->root(), DataDirectoryPreference::defaultRoot());
    // At a first start nothing is stored, so the field shows an empty string while the next folder
    // falls back to the default root.
    EXPECT_EQ(form->dataDirectory(), "");
    EXPECT_EQ(form->nextDataDirectory(), DataDirectoryPreference::defaultRoot());
    EXPECT_FALSE(form->storageChangePending());
    EXPECT_EQ(form->appearance(), "system");
}

TEST_F(DataFolderChoice, TheRunningFolderThroughALinkOrWithATrailingSlashIsNoChange) {
    const std::filesystem::path link = harness.temp / "Verknüpfung";
    std::filesystem::create_directory_symlink(model->root(), link);
    // Three spellings of the running folder (a symlink to it, a trailing slash and a trailing
    // "/.") are written straight into the preferences; the form must resolve each one and find no
    // pending change.
    for (const std::string& stored : {link.string(), model->root().string() + "/", model->root().string() + "/."}) {
        SCOPED_TRACE(stored);
        harness.preferences.setString("localDataDirectory", stored);
        EXPECT_FALSE(form->storageChangePending());
    }
}

TEST_F(DataFolderChoice, AChosenFolderWaitsForTheNextStartUntilDiscarded) {
    const std::filesystem::path next = folder("Neu");
    // The chosen path ends in "/.", but the stored value asserted below is plain next.string(), so
    // the form stores the path in normalised form.
    ASSERT_TRUE(choose(next / "."));
    const FolderChooser::Request& request = chooser.requests.back();
    EXPECT_EQ(request.title, "Speicherordner wählen");
    EXPECT_EQ(request.confirmButton, "Ordner wählen");
    EXPECT_EQ(request.startFolder, DataDirectoryPreference::defaultRoot());
    EXPECT_EQ(stored(), next.string());
    EXPECT_TRUE(form->storageChangePending());
    EXPECT_EQ(form->nextDataDirectory(), next);
    EXPECT_EQ(form->storageError(), std::nullopt);
    EXPECT_EQ(model->root(), DataDirectoryPreference::defaultRoot()) << "the running folder stays";

    // The chooser opens where the next start goes.
    choose(std::nullopt);
    EXPECT_EQ(chooser.requests.back().startFolder, next);
    EXPECT_EQ(stored(), next.string()) << "cancelling changes nothing";

    // Discarding writes the running root back instead of erasing the key, as the assertion's
    // message states.
    form->discardFolderChange();
    EXPECT_EQ(stored(), model->root().string()) << "the running folder's path, not an empty value";
    EXPECT_FALSE(form->storageChangePending());

    // Choosing the running folder itself stores it and leaves nothing pending.
    choose(model->root());
    // The running folder is stored in its resolved form, so stored and running paths compare equal
    // and nothing is pending.
    EXPECT_EQ(stored(), DataDirectoryPreference::resolved(model->root()).string());
    EXPECT_FALSE(form->storageChangePending());
}

TEST_F(DataFolderChoice, TheNextStartRunsOnTheChosenFolderAndNothingIsPendingThen) {
    const std::filesystem::path next = folder("Neu");
    ASSERT_TRUE(choose(next));
    EXPECT_NE(model->root(), next);

    // The form is dropped before the harness releases the model, and make() then builds a new
    // model from the stored preference, as a restart would.
    form.reset();
    harness.release();
    model = &harness.make(std::nullopt);
    EXPECT_EQ(model->root(), next);
    EXPECT_NE(model->database(), nullptr) << "its job database is open";
    form = std::make_unique<AppSettingsForm>(harness.preferences, chooser, model->root());
    EXPECT_FALSE(form->storageChangePending());
}

TEST_F(DataFolderChoice, AnUnsuitableFolderIsRefusedWithItsReasonAndThePendingChoiceStays) {
    const std::filesystem::path next = folder("Neu");
    choose(next);
    const std::filesystem::path photos = folder("Fotos");
    // A single unrelated file is enough to make the folder unsuitable.
    std::ofstream(photos / "urlaub.jpg") << "x";
    const std::filesystem::path onlyStore = folder("NurDSStore");
    // A folder with only ".DS_Store" counts as empty, so its case below expects no error.
    std::ofstream(onlyStore / ".DS_Store") << "x";
    const std::filesystem::path hugeLibrary = folder("AlteDaten");
    std::ofstream(hugeLibrary / "varnelo.sqlite") << "";
    std::filesystem::create_directory(hugeLibrary / "Meetings");
    std::ofstream(hugeLibrary / "library.json") << R"({"version":1,"projects":[],"meetings":[]})";
    // One byte over 64 MiB (67,108,865 bytes), so the size check refuses the folder even though
    // the JSON content itself is valid.
    std::filesystem::resize_file(hugeLibrary / "library.json", 64 * 1024 * 1024 + 1);

    const struct {
        const char* name;
        std::filesystem::path chosen;
        std::optional<std::string> error;
    } cases[] = {
        {"a folder holding other files", photos, notADataFolder},
        {"a library over 64 MiB", hugeLibrary, "Ergebnisdatei ist zu groß."},
        {"a folder that does not exist", harness.temp / "fehlt", unreachable},
        {"a folder holding only .DS_Store", onlyStore, std::nullopt},
    };
    // Each case compares against the value stored before it: a refused folder leaves that value
    // unchanged, while an accepted one replaces it. A change stays pending throughout because
    // "Neu" or a later accepted folder differs from the running root.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::optional<std::string> before = stored();
        // The completion callback runs for refused folders too, so choose() returns true in every
        // case.
        ASSERT_TRUE(choose(testCase.chosen));
        EXPECT_EQ(form->storageError(), testCase.error);
        EXPECT_EQ(stored(), testCase.error ? before : testCase.chosen.string());
        EXPECT_TRUE(form->storageChangePending());
    }

    // A cancelled chooser leaves a message where it is.
    choose(photos);
    // A cancelled chooser does not clear the refusal message left by the previous choice.
    choose(std::nullopt);
    EXPECT_EQ(form->storageError(), notADataFolder);
}

TEST_F(DataFolderChoice, AnAnswerAfterTheFormIsGoneIsDropped) {
    std::function<void(std::optional<std::filesystem::path>)> late;
    // This chooser never answers at once; it parks the form's answer callback in `late` so the
    // test can call it after the form is destroyed.
    class HeldChooser final : public FolderChooser {
    public:
        explicit HeldChooser(std::function<void(std::optional<std::filesystem::path>)>& held) : held_(held) {}
        void chooseFolder(const Request&, std::function<void(std::optional<std::filesystem::path>)> answer) override {
            held_ = std::move(answer);
        }

    private:
        std::function<void(std::optional<std::filesystem::path>)>& held_;
    } held(late);
    auto gone = std::make_unique<AppSettingsForm>(harness.preferences, held, model->root());
    bool changed = false;
    gone->chooseDataDirectory([&] { changed = true; });
    gone.reset();
    // The answer arrives after reset(): neither the completion callback nor the preference may be
    // touched.
    late(folder("Neu"));
    EXPECT_FALSE(changed);
    EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(DataFolderChoice, TheAppearanceIsStoredAsItsValue) {
    // Every offered option is stored under "appearance" as its raw value and read back unchanged.
    for (const auto& option : AppSettingsForm::appearanceOptions) {
        form->setAppearance(option.value);
        EXPECT_EQ(harness.preferences.string("appearance"), std::string(option.value));
        EXPECT_EQ(form->appearance(), option.value);
    }
    EXPECT_EQ(AppSettingsForm::appearanceOptions[0].label, "Wie System");
}

}  // namespace
}  // namespace varnelo::test
