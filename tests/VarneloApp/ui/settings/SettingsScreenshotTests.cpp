/*
 * Renders the settings window and the meeting editors in the light and the dark scheme and saves
 * each as a named screenshot, asserting on the way that the pictures show the intended states.
 * Each test seeds a RecorderHarness over a temporary data folder with what should be visible, such
 * as custom fields, phrases and a meeting with metadata. Then, for each scheme, it applies the
 * theme, builds fresh widgets and captures them through settledScreenshot. States that depend on
 * the disk, a held save or a refused write, are made by holding SlowSyncFileSystem or by putting a
 * directory where the library file goes. They are undone before the next scheme, so both passes
 * start alike.
 */
#include "support/app/RecorderHarness.hpp"
#include "support/app/ScriptedFolderChooser.hpp"

#include "MeetingCore/SpeechConfiguration.hpp"

#include "VarneloApp/ui/settings/AppSettingsPage.hpp"
#include "VarneloApp/ui/settings/AudioRetentionSettingsPage.hpp"
#include "VarneloApp/ui/settings/MeetingFieldsSettingsPage.hpp"
#include "VarneloApp/ui/details/MeetingMetadataEditorView.hpp"
#include "VarneloApp/ui/meeting/MeetingRenameSheet.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/details/ParticipantBadgeLayout.hpp"
#include "VarneloApp/ui/parts/QuietPanel.hpp"
#include "VarneloApp/ui/parts/StatusNotice.hpp"
#include "VarneloApp/ui/settings/SettingsWindow.hpp"
#include "VarneloApp/ui/settings/SpeechSettingsPage.hpp"
#include "VarneloApp/ui/settings/SummarySettingsPage.hpp"
#include "VarneloApp/ui/settings/TranscriptAppearanceSettingsPage.hpp"
#include "VarneloApp/ui/results/TranscriptSpeakerBadge.hpp"
#include "support/SlowSyncFileSystem.hpp"
#include "support/widgets/Canvas.hpp"
#include "support/widgets/WidgetTesting.hpp"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace varnelo::test {
namespace {

// Layouts redone after the last change (a message shown, a pane loaded) are posted: the picture
// shows them done.
void settledScreenshot(QWidget& widget, const std::string& name) {
    QCoreApplication::processEvents();
    saveScreenshot(widget, name);
}

// A library with two custom fields and a meeting that carries a value of a removed field.
void seed(RecorderHarness& harness, const Uuid& meeting) {
    // Called before harness.make() in the test below, so the model starts from this library.
    harness.seedLibrary([&](LibrarySnapshot& library) {
        const MeetingFieldDefinition customer{Uuid::random(), "Kunde"};
        const MeetingFieldDefinition project{Uuid::random(), "Projektnummer"};
        library.customFields = std::vector<MeetingFieldDefinition>{customer, project};
        MeetingEntry entry(MeetingSession(meeting, "Wochenrunde Vertrieb", "firefox", std::nullopt, true));
        entry.state = "completed";
        // The first value reuses customer.id and pairs with a defined field; the second gets a
        // fresh id that matches neither definition, which makes it a value of a field no longer
        // defined.
        entry.metadata = MeetingMetadata{
            {"Anna Berg", "Ben Okafor", "Cem Yılmaz", "Dr. Alexandra Maximiliane von Hohenberg-Schwarzenfels", "Eva"},
            {{customer.id, "Kunde", "Nordwerk GmbH"}, {Uuid::random(), "Budget (alt)", "12.000 €"}},
            std::vector<std::string>{"Kubernetes", "Nordwerk", "OKR", "Sprint-Review", "Tessivo"}};
        library.meetings.push_back(entry);
    });
}

// Routes library writes through a slow-sync disk so the fields pane can be captured mid-save;
// make(std::nullopt) starts with no data folder chosen.
TEST(Screenshots, SettingsWindowInBothSchemes) {
    application();
    SlowSyncFileSystem disk;
    RecorderHarness harness;
    harness.libraryFiles = &disk;
    RecorderViewModel& model = harness.make(std::nullopt);
    // A long folder name without blanks: the form keeps the window's width.
    harness.preferences.setString("localDataDirectory",
                                  (harness.temp / "Neuer Ordner" / "Datenordner_des_Vertriebsteams_fuer_alle_Kundentermine_der_Jahre_2027_und_2028_mit_allen_Aufnahmen")
                                      .string());
    // Fields and words, so their rows and chips are in the picture.
    ASSERT_EQ(harness.saveCustomFields({{Uuid::random(), "Kunde"}, {Uuid::random(), "Projektnummer"}}), std::nullopt);
    // The phrases are saved through the model's inference settings before the page is built, so
    // the speech pane loads them and shows their chips.
    SpeechConfiguration speech = model.inference().speechConfiguration();
    speech.phrases = {"Kubernetes", "Nordwerk", "Sprint-Review"};
    model.inference().saveSpeechConfiguration(speech);
    ScriptedFolderChooser chooser;
    const std::filesystem::path photos = harness.temp / "Fotos";
    // A folder that already holds a file is refused by the page, so the choose click below puts
    // the red storage error into the picture.
    std::filesystem::create_directories(photos);
    std::ofstream(photos / "urlaub.jpg") << "x";
    chooser.chosenFolder = photos;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        MeetingTheme::apply(scheme);
        // A new window and page per scheme, so every widget is built after the scheme has been
        // applied.
        SettingsWindow window;
        auto* view = new AppSettingsPage(model, harness.preferences, harness.transcriptDisplay, chooser, harness.shell);
        window.setContent(view);
        window.present();
        // A refused choice, so the red message is in the picture too.
        view->chooseFolderButton()->click();
        settledScreenshot(window, std::string("settings-window-") + nameOf(scheme));
        // The form lives inside a scroll area; capturing its inner widget whole shows every pane,
        // including those below the window's visible height.
        const QScrollArea* scroll = view->findChild<QScrollArea*>();
        QWidget* page = scroll->widget();
        EXPECT_LE(page->width(), scroll->viewport()->width()) << "the form is no wider than the window";
        settledScreenshot(*page, std::string("settings-all-panes-") + nameOf(scheme));
        // Each section on its own, at the window's width.
        const std::vector<std::pair<const char*, QWidget*>> panes{
            {"general", view->runningFolder()->parentWidget()}, {"retention", view->retention()},
            {"transcript", view->transcriptAppearance()},        {"fields", view->fields()},
            {"speech", view->speech()},                          {"summary", view->summary()}};
        for (const auto& [name, pane] : panes) {
            settledScreenshot(*view->sectionOf(pane), std::string("settings-pane-") + name + "-" + nameOf(scheme));
        }
        // The fields while their save waits for a hanging disk: rows and buttons still. The
        // library's list is put back after, so both schemes show the same.
        const std::vector<MeetingFieldDefinition> shown = *model.libraryState().customFields;
        MeetingFieldsSettingsPage* fields = view->fields();
        fields->newNameField()->setText(QStringLiteral("Standort"));
        fields->addButton()->click();
        // Holding the disk before the save click keeps the write pending, so the capture shows the
        // pane in its saving state.
        disk.hold();
        fields->saveButton()->click();
        settledScreenshot(*view->sectionOf(fields), std::string("settings-pane-fields-saving-") + nameOf(scheme));
        // Releasing lets the held write finish; settleWrites waits for it, and only then does the
        // pane report the saved status.
        disk.release();
        ASSERT_TRUE(harness.settleWrites());
        EXPECT_EQ(fields->status(), "Gespeichert");
        ASSERT_EQ(harness.saveCustomFields(shown), std::nullopt);
    }
    // Leaves the light scheme applied for whatever runs next in the same process.
    MeetingTheme::apply(ColorScheme::light);
}

// No slow disk here; the rename error comes from a directory put where the library file belongs.
TEST(Screenshots, MeetingEditorsInBothSchemes) {
    application();
    RecorderHarness harness;
    const Uuid meeting = Uuid::random();
    seed(harness, meeting);
    harness.make();
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        MeetingTheme::apply(scheme);
        Canvas page;
        auto* layout = new QVBoxLayout(&page);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->addWidget(MeetingTheme::label(QStringLiteral("Meeting-Angaben"), MeetingTheme::TextStyle::headline, &page));
        layout->addWidget(new QuietPanel(MeetingMetadataEditorView::forMeeting(harness.model(), meeting), &page));
        // Speaker badges wrap as the transcript pane places them: a long name on two lines, cut.
        auto* speakers = new QWidget(&page);
        // Constructing the layout with the widget as parent installs it as that widget's layout,
        // which is why speakers->layout() below returns it.
        new ParticipantBadgeLayout(speakers, 8);
        speakers->layout()->addWidget(new TranscriptSpeakerBadge(QStringLiteral("Ich · Mikrofon"), SpeakerColorPreset::sage));
        speakers->layout()->addWidget(new TranscriptSpeakerBadge(QStringLiteral("Sprecher 2"), SpeakerColorPreset::ocean));
        speakers->layout()->addWidget(new TranscriptSpeakerBadge(
            QStringLiteral("Ein Sprecher mit einem sehr langen Namen, der auf zwei Zeilen umbricht und dann abgeschnitten wird"),
            SpeakerColorPreset::amber));
        layout->addWidget(speakers);
        // heightForWidth gives -1 when the layout does not depend on width, so the size hint's
        // height is the fallback; either way the page is 560 wide.
        page.resize(560, page.heightForWidth(560) > 0 ? page.heightForWidth(560) : page.sizeHint().height());
        page.show();
        settledScreenshot(page, std::string("meeting-details-editor-") + nameOf(scheme));

        // The meeting is looked up again from the model's library state, which holds the entry
        // seeded above.
        auto* sheet = new MeetingRenameSheet(harness.model(), *harness.model().libraryState().meeting(meeting), &page);
        sheet->open();
        settledScreenshot(*sheet, std::string("rename-sheet-") + nameOf(scheme));
        // A library file that cannot be replaced: the sheet shows why.
        const std::filesystem::path library = harness.dataFolder() / "library.json";
        const std::filesystem::path kept = harness.temp / "library.json";
        std::filesystem::rename(library, kept);
        std::filesystem::create_directories(library / "blockiert");
        sheet->saveButton()->click();
        // settleWrites waits until the failed write has finished, so the error notice is already
        // showing when it is checked and captured.
        ASSERT_TRUE(harness.settleWrites());
        EXPECT_TRUE(sheet->errorNotice()->isVisible()) << "the picture shows the answer, not the wait";
        settledScreenshot(*sheet, std::string("rename-sheet-error-") + nameOf(scheme));
        // The directory is removed and the real file moved back before the next scheme, so the
        // dark pass meets the same failure from the same start.
        std::filesystem::remove_all(library);
        std::filesystem::rename(kept, library);
        sheet->close();
    }
    MeetingTheme::apply(ColorScheme::light);
}

}  // namespace
}  // namespace varnelo::test
