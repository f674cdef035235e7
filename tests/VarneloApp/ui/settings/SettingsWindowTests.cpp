/*
 * Drives the settings window through its panes with mouse and keyboard input and checks what each
 * pane stores and shows. The Settings fixture holds a RecorderHarness per test: a test calls
 * harness.make() to start the view model, then open() to put an AppSettingsPage for that harness
 * into a fresh window. reopen() hides and presents the window again so the panes reload from what
 * is stored. Folder choices are answered by the scripted chooser, and library writes can be routed
 * through SlowSyncFileSystem so a save can be held, released or made to fail. Results are read
 * back from preferences, from files in the data folder and from the panes' own labels and states.
 */
#include "support/app/RecorderHarness.hpp"
#include "support/app/ScriptedFolderChooser.hpp"

#include "MeetingCore/DataDirectoryPreference.hpp"
#include "MeetingCore/SpeechConfiguration.hpp"
#include "MeetingCore/SummaryInstructions.hpp"
#include "MeetingCore/WorkerLock.hpp"
#include "VarneloApp/ui/settings/AppSettingsPage.hpp"
#include "VarneloApp/ui/settings/AudioRetentionSettingsPage.hpp"
#include "VarneloApp/ui/settings/ColorSwatch.hpp"
#include "VarneloApp/ui/parts/FilledLineEdit.hpp"
#include "VarneloApp/ui/settings/MeetingFieldsSettingsPage.hpp"
#include "VarneloApp/ui/details/RemovableBadge.hpp"
#include "VarneloApp/ui/settings/SettingsWindow.hpp"
#include "VarneloApp/ui/settings/SpeechSettingsPage.hpp"
#include "VarneloApp/ui/settings/SummarySettingsPage.hpp"
#include "VarneloApp/ui/parts/ThemedLabel.hpp"
#include "VarneloApp/ui/settings/TranscriptAppearanceSettingsPage.hpp"
#include "VarneloApp/ui/details/VocabularyEditorView.hpp"
#include "support/FileTree.hpp"
#include "support/SlowSyncFileSystem.hpp"
#include "support/widgets/WidgetTesting.hpp"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <fstream>
#include <memory>

namespace varnelo::test {
namespace {

// The single message the fields pane shows for every refused name in the tests below, whatever the
// cause, so it is compared whole each time.
constexpr const char* invalidFields =
    "Bis zu 20 eindeutige Feldnamen mit 1–60 Zeichen verwenden. Teilnehmer, Datum, Uhrzeit und "
    "Inhaltsüberschriften sind bereits reserviert.";

// setCurrentIndex alone does not emit activated, which Qt emits only for a user's choice; emitting
// it by hand makes the pane react as if the entry had been picked.
void choose(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

// Clicks at the button's centre as a real press would, so a disabled button ignores it.
void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// Each character arrives as a key press and release on the widget, so the field's editing handlers
// run as for typing.
void typeInto(QWidget* field, const QString& text) {
    QTest::keyClicks(field, text);
}

// Text the keyboard helpers cannot type (control characters, letters beyond ASCII) arrives as a
// paste does.
void paste(QLineEdit* field, const QString& text) {
    // Callers clear the field first wherever its earlier text must not remain.
    field->insert(text);
}

// Return commits a name in the fields and vocabulary editors without using their add buttons.
void pressReturn(QWidget* field) {
    QTest::keyClick(field, Qt::Key_Return);
}

// The settings window over a view model on a temporary data folder, with the folder chooser
// answered by the test and the file manager noting what it was asked to open.
class Settings : public ::testing::Test {
protected:
    // The application object exists before any widget; the window and page are made only in
    // open().
    void SetUp() override { application(); }
    // Assigning a new window destroys the previous one; a test may open on a second harness, and
    // the page then works on that harness's model and preferences.
    void open(RecorderHarness& on) {
        window = std::make_unique<SettingsWindow>();
        view = new AppSettingsPage(on.model(), on.preferences, on.transcriptDisplay, chooser, on.shell);
        window->setContent(view);
        window->present();
    }
    // Closing and opening the window again: every pane appears anew.
    void reopen() {
        // Hiding and presenting again makes the panes load once more; tests use it to show that
        // unsaved edits are dropped and stored values come back.
        window->hide();
        window->present();
    }
    // A pane counts as enabled by the state of the section that frames it, so disabling the
    // section is enough.
    bool enabled(const QWidget* pane) const { return view->sectionOf(pane)->isEnabled(); }

    // The disk "library.json" is written to, for a test that sets `harness.libraryFiles`.
    SlowSyncFileSystem disk;
    // Declared after disk, so it is destroyed first and never outlives the file system its
    // libraryFiles may point at.
    RecorderHarness harness;
    ScriptedFolderChooser chooser;
    std::unique_ptr<SettingsWindow> window;
    AppSettingsPage* view = nullptr;
};

TEST_F(Settings, PanesThatNeedTheJobDatabaseAreDisabledWithoutItAndRetentionWhileBusy) {
    harness.make();
    open(harness);
    for (const QWidget* pane : {static_cast<QWidget*>(view->retention()), static_cast<QWidget*>(view->transcriptAppearance()),
                                static_cast<QWidget*>(view->fields()), static_cast<QWidget*>(view->speech()),
                                static_cast<QWidget*>(view->summary())}) {
        EXPECT_TRUE(enabled(pane));
    }
    // Refreshing sources makes the recording side busy until the main loop has run; of the panes
    // checked, only retention follows that state.
    harness.model().sources().refreshSources();
    ASSERT_TRUE(harness.model().recording().isBusy());
    EXPECT_FALSE(enabled(view->retention()));
    EXPECT_TRUE(enabled(view->fields()));
    EXPECT_TRUE(enabled(view->transcriptAppearance()));
    // Running the harness's main loop until idle finishes the refresh, after which retention is
    // enabled again.
    harness.main.runUntilIdle();
    ASSERT_FALSE(harness.model().recording().isBusy());
    EXPECT_TRUE(enabled(view->retention()));

    // A second app on the same folder runs without storage.
    RecorderHarness second;
    // Opens the first harness's data folder while that harness still runs on it, so this model
    // gets no database.
    second.make(harness.dataFolder());
    ASSERT_EQ(second.model().database(), nullptr);
    open(second);
    EXPECT_FALSE(enabled(view->retention()));
    EXPECT_FALSE(enabled(view->fields()));
    EXPECT_FALSE(enabled(view->speech()));
    EXPECT_FALSE(enabled(view->summary()));
    EXPECT_FALSE(view->speech()->saveButton()->isEnabled()) << "every control inside";
    EXPECT_FALSE(view->speech()->vocabulary()->input()->isEnabled());
    EXPECT_TRUE(enabled(view->transcriptAppearance()));
    EXPECT_TRUE(view->chooseFolderButton()->isEnabled()) << "another folder can still be chosen";
}

TEST_F(Settings, ADataFolderChoiceWaitsForTheNextStartAndARefusedOneSaysWhyInRed) {
    // A first start: no folder chosen, the app runs on the default one.
    harness.make(std::nullopt);
    open(harness);
    // With no folder chosen, the model's root is the default folder; it is kept to check the file
    // manager request and the discard button.
    const std::filesystem::path defaultFolder = harness.model().root();
    const QString running = QString::fromStdString(defaultFolder.string());
    EXPECT_EQ(view->runningFolder()->text(), running);
    EXPECT_FALSE(view->pendingChange()->isVisible());
    EXPECT_FALSE(view->storageError()->isVisible());

    click(view->openFolderButton());
    EXPECT_EQ(harness.shell.openedFolders, std::vector<std::filesystem::path>{defaultFolder});

    const std::filesystem::path next = harness.temp / "Neu";
    std::filesystem::create_directory(next);
    chooser.chosenFolder = next;
    click(view->chooseFolderButton());
    // An accepted choice is written to the preference at once, while the running folder keeps its
    // old path.
    EXPECT_EQ(harness.preferences.string("localDataDirectory"), next.string());
    EXPECT_TRUE(view->pendingChange()->isVisible());
    EXPECT_EQ(view->pendingFolder()->text(), QStringLiteral("Nach dem nächsten App-Start: ") + QString::fromStdString(next.string()));
    EXPECT_EQ(view->runningFolder()->text(), running) << "the running folder stays until the next start";

    const std::filesystem::path photos = harness.temp / "Fotos";
    std::filesystem::create_directory(photos);
    std::ofstream(photos / "urlaub.jpg") << "x";
    chooser.chosenFolder = photos;
    // The folder holds a file, so the choice is refused; the red message appears and the earlier
    // pending choice stays in the preference.
    click(view->chooseFolderButton());
    EXPECT_TRUE(view->storageError()->isVisible());
    EXPECT_EQ(view->storageError()->text(), "Bitte einen leeren Ordner oder einen vorhandenen Tessivo-Datenordner wählen.");
    EXPECT_EQ(view->storageError()->colour(), MeetingTheme::Colour::red);
    EXPECT_EQ(harness.preferences.string("localDataDirectory"), next.string()) << "the pending choice stays";

    // Discarding writes the default folder back, which the page treats as nothing pending.
    click(view->discardButton());
    EXPECT_EQ(harness.preferences.string("localDataDirectory"), defaultFolder.string());
    EXPECT_FALSE(view->pendingChange()->isVisible());
    EXPECT_TRUE(view->storageError()->isVisible()) << "only a successful choice clears the message";

    // The next start runs on the chosen folder, and nothing is pending any more.
    chooser.chosenFolder = next;
    click(view->chooseFolderButton());
    EXPECT_FALSE(view->storageError()->isVisible());
    // The window goes first, since its page was built on the model the harness then releases;
    // make(std::nullopt) then starts again on the same preferences.
    window.reset();
    harness.release();
    harness.make(std::nullopt);
    EXPECT_EQ(harness.model().root(), next);
    open(harness);
    EXPECT_EQ(view->runningFolder()->text(), QString::fromStdString(next.string()));
    EXPECT_FALSE(view->pendingChange()->isVisible());
}

TEST_F(Settings, TheAppearanceIsStoredAsItsValue) {
    harness.make();
    open(harness);
    EXPECT_EQ(view->appearanceChoice()->currentText(), "Wie System");
    // Indexes 0, 1 and 2 store system, light and dark; each activation writes the preference at
    // once.
    choose(view->appearanceChoice(), 2);
    EXPECT_EQ(harness.preferences.string("appearance"), "dark");
    choose(view->appearanceChoice(), 1);
    EXPECT_EQ(harness.preferences.string("appearance"), "light");
    choose(view->appearanceChoice(), 0);
    EXPECT_EQ(harness.preferences.string("appearance"), "system");
}

TEST_F(Settings, TheRetentionPaneSavesItsFileAndShowsTheViewModelsMessage) {
    harness.make();
    open(harness);
    AudioRetentionSettingsPage* pane = view->retention();
    // Retention starts at never with 30 days prefilled; the days row shows only for the second
    // choice.
    EXPECT_EQ(pane->removalChoice()->currentText(), "Nie");
    EXPECT_FALSE(pane->daysRow()->isVisible());
    EXPECT_EQ(pane->daysField()->text(), "30");

    choose(pane->removalChoice(), 1);
    EXPECT_TRUE(pane->daysRow()->isVisible());
    // Selecting all before typing replaces the old value instead of appending to it.
    pane->daysField()->selectAll();
    typeInto(pane->daysField(), QStringLiteral("0"));
    click(pane->saveButton());
    EXPECT_EQ(pane->message(), "Bitte 1 bis 36500 Tage oder „Nie“ wählen.");
    pane->daysField()->selectAll();
    // Blanks around the number are accepted, and the file stores 14 as a JSON number.
    typeInto(pane->daysField(), QStringLiteral(" 14 "));
    click(pane->saveButton());
    EXPECT_EQ(pane->message(), "Gespeichert.");
    EXPECT_EQ(fileContent(harness.dataFolder() / "audio-retention.json"), R"({"days":14})");

    // Switching to "Nie" without saving stores nothing; opening again shows what is stored.
    choose(pane->removalChoice(), 0);
    reopen();
    EXPECT_EQ(pane->removalChoice()->currentText(), "Nach einer Anzahl Tagen");
    EXPECT_EQ(pane->daysField()->text(), "14");
    EXPECT_EQ(pane->message(), "Gespeichert.") << "loading leaves the message";
}

TEST_F(Settings, TheTranscriptPaneWritesEachChoiceAtOnce) {
    harness.make();
    open(harness);
    TranscriptAppearanceSettingsPage* pane = view->transcriptAppearance();
    EXPECT_EQ(pane->timestampChoice()->currentText(), "Seit Aufnahmestart");
    EXPECT_TRUE(pane->speakerColours()->isChecked());
    EXPECT_EQ(pane->colourHeading(), "Meine Farbe · Salbei");
    // Ten swatches, the second selected by default, matching the heading's colour.
    ASSERT_EQ(pane->swatches().size(), 10u);
    EXPECT_TRUE(pane->swatches()[1]->isSelected());

    choose(pane->timestampChoice(), 1);
    EXPECT_EQ(harness.preferences.string("transcriptTimestampMode"), "clock");
    click(pane->speakerColours());
    EXPECT_EQ(harness.preferences.string("highlightTranscriptSpeakers"), "false");
    // The tenth swatch stores its value under personalSpeakerColor and becomes the only selected
    // one, as the count below confirms.
    click(pane->swatches()[9]);
    EXPECT_EQ(harness.preferences.string("personalSpeakerColor"), "slate");
    EXPECT_EQ(pane->colourHeading(), "Meine Farbe · Schiefer");
    int selected = 0;
    for (const ColorSwatch* swatch : pane->swatches()) selected += swatch->isSelected() ? 1 : 0;
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(pane->swatches()[9]->accessibleName(), "Meine Farbe: Schiefer");
    EXPECT_EQ(pane->swatches()[9]->accessibleDescription(), "Ausgewählt");

    // Two rows of five sharing the width equally.
    EXPECT_EQ(pane->swatches()[0]->y(), pane->swatches()[4]->y());
    EXPECT_LT(pane->swatches()[4]->y(), pane->swatches()[5]->y());
    EXPECT_EQ(pane->swatches()[0]->width(), pane->swatches()[3]->width());
}

TEST_F(Settings, TheFieldsPaneRefusesWithTheCoresMessageAndStoresTheLibrary) {
    harness.make();
    open(harness);
    MeetingFieldsSettingsPage* pane = view->fields();
    EXPECT_EQ(pane->status(), "Bis zu 20 eigene Felder");
    EXPECT_FALSE(pane->saveButton()->isEnabled());

    // Both names are refused before any row exists, each with the shared message.
    for (const QString& name : {QStringLiteral("Datüm"), QStringLiteral(" ")}) {
        pane->newNameField()->clear();
        paste(pane->newNameField(), name);
        pressReturn(pane->newNameField());
        EXPECT_EQ(pane->error(), invalidFields);
        EXPECT_TRUE(pane->rows().empty());
    }
    pane->newNameField()->clear();
    typeInto(pane->newNameField(), QStringLiteral("Kunde"));
    click(pane->addButton());
    // A second name while Kunde is listed; it is refused and the list keeps its one row.
    paste(pane->newNameField(), QStringLiteral("KÜNDE"));
    pressReturn(pane->newNameField());
    EXPECT_EQ(pane->error(), invalidFields);
    ASSERT_EQ(pane->rows().size(), 1u);
    EXPECT_EQ(pane->status(), "Nicht gespeichert");
    // With a single row neither move is possible.
    EXPECT_FALSE(pane->rows()[0].up->isEnabled());
    EXPECT_FALSE(pane->rows()[0].down->isEnabled());
    EXPECT_EQ(pane->rows()[0].remove->accessibleName(), "Feld Kunde entfernen");

    // Feld 1 to Feld 19 bring the list to 20 rows, the limit named in the starting status.
    for (int index = 1; index < 20; ++index) {
        pane->newNameField()->clear();
        typeInto(pane->newNameField(), QStringLiteral("Feld %1").arg(index));
        pressReturn(pane->newNameField());
    }
    ASSERT_EQ(pane->rows().size(), 20u);
    // At 20 rows the add button turns off, but Return still tries, is refused and leaves 20 rows.
    typeInto(pane->newNameField(), QStringLiteral("Noch eins"));
    EXPECT_FALSE(pane->addButton()->isEnabled());
    pressReturn(pane->newNameField());
    EXPECT_EQ(pane->error(), invalidFields) << "the 21st field";
    EXPECT_EQ(pane->rows().size(), 20u);

    // Moving row 1 up swaps it with row 0, so the saved order starts with Feld 1 and then Kunde.
    click(pane->rows()[1].up);
    EXPECT_EQ(pane->rows()[0].name->text(), "Feld 1");
    click(pane->saveButton());
    // settleWrites waits for the library write; only after it does the pane report the saved
    // status.
    ASSERT_TRUE(harness.settleWrites());
    EXPECT_EQ(pane->status(), "Gespeichert");
    EXPECT_TRUE(pane->error().isEmpty());
    // Read from the file itself, not from the model, to show the disk holds the new order.
    const LibrarySnapshot stored = LibrarySnapshot::read(harness.dataFolder() / "library.json");
    ASSERT_EQ(stored.customFields->size(), 20u);
    EXPECT_EQ(stored.customFields->at(0).name, "Feld 1");
    EXPECT_EQ(stored.customFields->at(1).name, "Kunde");
}

// Saving never waits for the disk: the library shows the list at once and the pane stands
// still until the file has it. A failed write says why as a refused save does, and leaves the
// library, the file and what was typed as they were.
TEST_F(Settings, TheFieldsPaneWaitsForTheFileWithoutHoldingUpTheWindow) {
    // Library writes go through disk, so this save can be held and a later one made to fail.
    harness.libraryFiles = &disk;
    harness.seedLibrary([](LibrarySnapshot& library) { library.customFields = {{Uuid::random(), "Kunde"}}; });
    harness.make();
    open(harness);
    MeetingFieldsSettingsPage* pane = view->fields();
    const auto file = harness.dataFolder() / "library.json";
    const auto names = [](const std::optional<std::vector<MeetingFieldDefinition>>& fields) {
        std::vector<std::string> found;
        for (const MeetingFieldDefinition& field : fields.value_or(std::vector<MeetingFieldDefinition>{})) {
            found.push_back(field.name);
        }
        return found;
    };
    ASSERT_EQ(pane->rows().size(), 1u);
    // One row renamed, one field added, and Ort typed but not added, so the failed save can show
    // that typed text is kept.
    pane->rows()[0].name->selectAll();
    typeInto(pane->rows()[0].name, QStringLiteral("Auftraggeber"));
    typeInto(pane->newNameField(), QStringLiteral("Projekt"));
    click(pane->addButton());
    typeInto(pane->newNameField(), QStringLiteral("Ort"));
    const std::string before = fileContent(file);

    // The disk is held before the click, so the file stays unchanged while the library already
    // shows the list.
    disk.hold();
    click(pane->saveButton());
    EXPECT_EQ(names(harness.model().libraryState().customFields), (std::vector<std::string>{"Auftraggeber", "Projekt"}))
        << "the library shows the list in the same turn";
    EXPECT_EQ(pane->status(), "Wird gespeichert …");
    EXPECT_FALSE(pane->saveButton()->isEnabled());
    EXPECT_FALSE(pane->addButton()->isEnabled());
    EXPECT_TRUE(pane->newNameField()->isReadOnly());
    // Every row is read-only with remove and up disabled while the write waits.
    for (const auto& row : pane->rows()) {
        EXPECT_TRUE(row.name->isReadOnly());
        EXPECT_FALSE(row.remove->isEnabled());
        EXPECT_FALSE(row.up->isEnabled());
    }
    EXPECT_EQ(fileContent(file), before) << "the disk took nothing yet";
    // Once the held write finishes, the file has the list and the controls are usable again.
    disk.release();
    ASSERT_TRUE(harness.settleWrites());
    EXPECT_EQ(names(LibrarySnapshot::read(file).customFields), (std::vector<std::string>{"Auftraggeber", "Projekt"}));
    EXPECT_EQ(pane->status(), "Gespeichert");
    EXPECT_FALSE(pane->newNameField()->isReadOnly());
    EXPECT_TRUE(pane->addButton()->isEnabled());
    EXPECT_FALSE(pane->rows()[1].name->isReadOnly());
    EXPECT_TRUE(pane->rows()[1].up->isEnabled());

    // Kept to show that the failing save leaves the file and the model's library as they were.
    const std::string saved = fileContent(file);
    const LibrarySnapshot shown = harness.model().libraryState();
    // The second row is removed and the next sync set to fail, so saving the one remaining field
    // is refused.
    pane->rows()[1].remove->click();
    disk.failNextSync();
    click(pane->saveButton());
    ASSERT_TRUE(harness.settleWrites());
    // Only the start of the message is fixed; the rest carries the reason and is not compared.
    const std::string refused = "Die Datei „" + file.string() + "“ konnte nicht gespeichert werden: ";
    EXPECT_TRUE(pane->error().toStdString().starts_with(refused)) << pane->error().toStdString();
    // Equal to the state taken before the failing save, even though saving changes the library in
    // the same turn, as checked above.
    EXPECT_EQ(harness.model().libraryState(), shown);
    EXPECT_EQ(fileContent(file), saved);
    ASSERT_EQ(pane->rows().size(), 1u) << "the copy as it was typed";
    EXPECT_EQ(pane->rows()[0].name->text(), "Auftraggeber");
    EXPECT_EQ(pane->status(), "Nicht gespeichert");
    EXPECT_TRUE(pane->saveButton()->isEnabled());
    EXPECT_FALSE(pane->rows()[0].name->isReadOnly());
    // The typed but unadded name is still in the field after the failure.
    EXPECT_EQ(pane->newNameField()->text(), "Ort");
}

TEST_F(Settings, TheSpeechPaneStoresItsDefaultsAndTheEditorRefusesBadWords) {
    harness.make();
    open(harness);
    SpeechSettingsPage* pane = view->speech();
    // Nemotron is the default model, with its own rows shown and the Parakeet note hidden.
    EXPECT_EQ(pane->modelChoice()->currentText(), "Nemotron 3.5 ASR");
    EXPECT_TRUE(pane->nemotronRows()->isVisible());
    EXPECT_FALSE(pane->parakeetNote()->isVisible());

    // The language is picked before the model switch; it ends stored as auto below, so switching
    // models only hides the choice.
    choose(pane->languageChoice(), 1);
    choose(pane->modelChoice(), 1);
    EXPECT_FALSE(pane->nemotronRows()->isVisible());
    EXPECT_TRUE(pane->parakeetNote()->isVisible());

    VocabularyEditorView* words = pane->vocabulary();
    // A control character cannot be typed through the key helpers, so it is pasted; the editor
    // refuses it.
    paste(words->input(), QString::fromUtf8("Ein\u0007Wort"));
    pressReturn(words->input());
    EXPECT_EQ(words->message(), "Ein Begriff darf maximal 100 Zeichen und keine Steuerzeichen enthalten.");
    words->input()->clear();
    typeInto(words->input(), QStringLiteral("Kubernetes"));
    pressReturn(words->input());
    click(pane->saveButton());
    EXPECT_EQ(pane->message(), "Gespeichert. Gilt für neue Aufnahmen und „Erneut verarbeiten“.");
    // loadDefaults reads the speech defaults from the data folder, so this checks what was
    // written, not what the pane shows.
    const SpeechConfiguration stored = SpeechConfiguration::loadDefaults(harness.dataFolder());
    EXPECT_EQ(stored.model, SpeechModel::parakeet);
    EXPECT_EQ(stored.language, "auto") << "hidden, not cleared";
    EXPECT_EQ(stored.phrases, std::vector<std::string>{"Kubernetes"});

    // 101 words cannot come through the editor: its 101st add is refused with the core's message.
    std::vector<std::string> hundred;
    // 99 generated words plus Kubernetes make 100; the editor is filled and the pane told through
    // phrasesEdited as if the user had added them.
    for (int index = 0; index < 99; ++index) hundred.push_back("Wort" + std::to_string(index));
    hundred.push_back("Kubernetes");
    words->setPhrases(hundred);
    Q_EMIT words->phrasesEdited(hundred);
    words->input()->clear();
    typeInto(words->input(), QStringLiteral("Neu"));
    pressReturn(words->input());
    EXPECT_EQ(words->message(), "Bitte Deutsch oder Automatisch, Stärke 1–3 und höchstens 100 Begriffe wählen.");

    // Opening again drops the unsaved list.
    reopen();
    EXPECT_EQ(words->phrases(), std::vector<std::string>{"Kubernetes"});
    EXPECT_EQ(pane->modelChoice()->currentText(), "Parakeet TDT v3");
}

TEST_F(Settings, TheSummaryPaneCountsAgainstTheLimitAndStoresThePrompt) {
    harness.make();
    open(harness);
    SummarySettingsPage* pane = view->summary();
    // The editor starts with the default base prompt, and saving stays off until the text changes.
    EXPECT_EQ(pane->editor()->toPlainText().toStdString(), SummaryInstructions::defaultBasePrompt);
    EXPECT_FALSE(pane->saveButton()->isEnabled());

    // 3001 characters, one over the 3000 limit: the counter turns red and saving stays off, while
    // the text is kept whole.
    pane->editor()->setPlainText(QString(3001, QLatin1Char('a')));
    EXPECT_EQ(pane->counter()->text(), "3001 / 3.000 Zeichen");
    EXPECT_EQ(pane->counter()->colour(), MeetingTheme::Colour::red);
    EXPECT_FALSE(pane->saveButton()->isEnabled());
    EXPECT_EQ(pane->editor()->toPlainText().size(), 3001) << "nothing is cut";

    // The editor text ends in a newline but the stored prompt has none, so the prompt is trimmed
    // before it is stored.
    pane->editor()->setPlainText(QStringLiteral("Nur Entscheidungen.\n"));
    EXPECT_EQ(pane->counter()->colour(), MeetingTheme::Colour::secondary);
    ASSERT_TRUE(pane->saveButton()->isEnabled());
    click(pane->saveButton());
    EXPECT_EQ(pane->message(), "Gespeichert. Gilt ab der nächsten Zusammenfassung.");
    EXPECT_EQ(SummaryInstructions::loadDefaults(harness.dataFolder()).basePrompt, "Nur Entscheidungen.");

    // Restoring the default changes only the editor; reopening reloads the stored prompt and drops
    // the unsaved reset.
    click(pane->defaultButton());
    EXPECT_EQ(pane->message(), "Noch nicht gespeichert.");
    reopen();
    EXPECT_EQ(pane->editor()->toPlainText(), "Nur Entscheidungen.");
}

}  // namespace
}  // namespace varnelo::test
