/*
 * Exercises the widgets that edit a meeting's details: MeetingMetadataEditorView for the next
 * meeting or a stored one, VocabularyEditorView, MeetingRenameSheet and TranscriptSpeakerBadge.
 * The MeetingEditors fixture seeds a library through RecorderHarness with one custom field and one
 * completed meeting, then builds the RecorderViewModel the editors bind to. Edits are driven as a
 * user makes them, through simulated keys, clicks, pastes or accessibility text. They are checked
 * in the widgets and in the view model: new-meeting edits land in newMeeting(), stored-meeting
 * edits in drafts() until the harness advances past the autosave delay. Writes are made to fail by
 * replacing library.json with a directory.
 */
#include "support/app/RecorderHarness.hpp"

#include "VarneloApp/ui/parts/FilledLineEdit.hpp"
#include "VarneloApp/ui/parts/GrowingTextField.hpp"
#include "VarneloApp/ui/details/MeetingMetadataEditorView.hpp"
#include "VarneloApp/ui/meeting/MeetingRenameSheet.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/details/RemovableBadge.hpp"
#include "VarneloApp/ui/parts/SpeakerColour.hpp"
#include "VarneloApp/ui/parts/StatusNotice.hpp"
#include "VarneloApp/ui/results/TranscriptSpeakerBadge.hpp"
#include "VarneloApp/ui/details/VocabularyEditorView.hpp"

#include "support/widgets/WidgetTesting.hpp"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace varnelo::test {
namespace {

// Collects the badges' shown texts so they can be compared with a plain vector of expected names.
std::vector<std::string> textsOf(const std::vector<RemovableBadge*>& badges) {
    std::vector<std::string> texts;
    for (const RemovableBadge* badge : badges) texts.push_back(badge->text().toStdString());
    return texts;
}

// keyClicks sends one key event per character, so the text goes through the field's own input
// handling as typing would.
void type(QWidget* field, const QString& text) {
    QTest::keyClicks(field, text);
}

// Text the keyboard helpers cannot type (control characters, letters beyond ASCII) arrives as a
// paste does.
void paste(QLineEdit* field, const QString& text) {
    field->insert(text);
}

// Return is the key that submits a participant, a vocabulary word or a title.
void pressReturn(QWidget* field) {
    QTest::keyClick(field, Qt::Key_Return);
}

// A library with one custom field and one recorded meeting, and the view model on it.
class MeetingEditors : public ::testing::Test {
protected:
    // The seeded meeting has participant "Anna" and the value "Nordwerk" for the customer field,
    // keyed by customer.id; the stored-meeting tests read these back.
    void SetUp() override {
        application();
        harness.seedLibrary([&](LibrarySnapshot& library) {
            library.customFields = std::vector<MeetingFieldDefinition>{customer};
            MeetingEntry entry(MeetingSession(meeting, "Planung", "firefox", std::nullopt, true));
            entry.state = "completed";
            entry.metadata = MeetingMetadata{{"Anna"}, {{customer.id, "Kunde", "Nordwerk"}}, std::nullopt};
            library.meetings.push_back(entry);
        });
        // make() runs after seeding, so the view model starts from the seeded library.
        model = &harness.make();
    }
    // Reads the meeting's current state through the model each time, so tests see stored changes;
    // the meeting must still be in the library, since the pointer is dereferenced unchecked.
    const MeetingEntry& entry() const { return *model->libraryState().meeting(meeting); }

    // Declared before meeting and model, so both ids exist by the time SetUp seeds the library
    // with them; each test gets fresh random ids.
    const MeetingFieldDefinition customer{Uuid::random(), "Kunde"};
    const Uuid meeting = Uuid::random();
    RecorderHarness harness;
    // Set in SetUp from the harness; null until then.
    RecorderViewModel* model = nullptr;
};

TEST_F(MeetingEditors, TheNewMeetingEditorWritesEveryEditIntoTheNextMeetingsDetails) {
    std::unique_ptr<MeetingMetadataEditorView> editor(MeetingMetadataEditorView::forNewMeeting(*model));
    editor->show();
    ASSERT_EQ(editor->fieldInputs().size(), 1u);
    EXPECT_EQ(editor->fieldInputs()[0]->accessibleName(), "Meeting-Feld Kunde");
    EXPECT_FALSE(editor->addParticipantButton()->isEnabled());

    // Runs of spaces collapse and the ends are trimmed, so "  Anna   Berg " is stored as "Anna
    // Berg".
    type(editor->participantInput(), QStringLiteral("  Anna   Berg "));
    EXPECT_TRUE(editor->addParticipantButton()->isEnabled());
    pressReturn(editor->participantInput());
    // Return adds the name, clears the entry and shows it as a badge.
    EXPECT_EQ(model->newMeeting().newMeetingMetadata().participants, std::vector<std::string>{"Anna Berg"});
    EXPECT_EQ(editor->participantInput()->text(), "");
    EXPECT_EQ(textsOf(editor->participantBadges()), std::vector<std::string>{"Anna Berg"});

    // The same name in capitals: nothing added, the entry keeps it, the hint says why.
    type(editor->participantInput(), QStringLiteral("ANNA BERG"));
    // "ANNA BERG" is refused as a duplicate of "Anna Berg", so names are compared without regard
    // to case.
    QTest::mouseClick(editor->addParticipantButton(), Qt::LeftButton);
    EXPECT_EQ(model->newMeeting().newMeetingMetadata().participants.size(), 1u);
    EXPECT_EQ(editor->participantInput()->text(), "ANNA BERG");
    EXPECT_EQ(editor->participantHint(), "Dieser Name ist bereits hinzugefügt oder die Liste ist voll.");

    // Typing in a custom field writes the value straight into the new meeting's fields, with the
    // definition's id and name.
    type(editor->fieldInputs()[0], QStringLiteral("Nordwerk"));
    EXPECT_EQ(model->newMeeting().newMeetingMetadata().fields,
              (std::vector<MeetingFieldValue>{{customer.id, "Kunde", "Nordwerk"}}));

    // Vocabulary words entered here become the new meeting's transcriptionPhrases.
    type(editor->vocabulary()->input(), QStringLiteral("Kubernetes"));
    pressReturn(editor->vocabulary()->input());
    EXPECT_EQ(model->newMeeting().newMeetingMetadata().transcriptionPhrases, std::vector<std::string>{"Kubernetes"});

    // Removing the last badge hides the badges; the hint stays until the next attempt.
    QTest::mouseClick(editor->participantBadges()[0]->removeButton(), Qt::LeftButton);
    EXPECT_TRUE(model->newMeeting().newMeetingMetadata().participants.empty());
    EXPECT_TRUE(editor->participantBadges().empty());
    EXPECT_EQ(editor->participantHint(), "Dieser Name ist bereits hinzugefügt oder die Liste ist voll.");

    // The view model's value is what the editor shows, also when something else changes it.
    // A name that looks like markup is shown as typed, also in the remove button's tooltip.
    MeetingMetadata elsewhere;
    elsewhere.participants = {"<b>Cem</b>"};
    // Setting the metadata from outside makes the editor rebuild: the badges show the new list,
    // and the field input empties because elsewhere has no field values.
    model->newMeeting().setNewMeetingMetadata(elsewhere);
    EXPECT_EQ(textsOf(editor->participantBadges()), std::vector<std::string>{"<b>Cem</b>"});
    QTextDocument tooltip;
    // setHtml followed by toPlainText recovers the literal tags only if the tooltip escaped them;
    // unescaped, they would be read as markup and disappear.
    tooltip.setHtml(editor->participantBadges()[0]->removeButton()->toolTip());
    EXPECT_EQ(tooltip.toPlainText(), "Teilnehmer <b>Cem</b> entfernen");
    EXPECT_EQ(editor->fieldInputs()[0]->toPlainText(), "");
}

// At 100 participants the list is full: the add button turns off even with text typed, and Return
// only shows the hint.
TEST_F(MeetingEditors, AFullListDisablesAddingAndReturnOnlyHints) {
    std::unique_ptr<MeetingMetadataEditorView> editor(MeetingMetadataEditorView::forNewMeeting(*model));
    editor->show();
    MeetingMetadata full;
    // One hundred distinct names, "Person 0" to "Person 99", fill the list.
    for (int index = 0; index < 100; ++index) full.participants.push_back("Person " + std::to_string(index));
    model->newMeeting().setNewMeetingMetadata(full);
    type(editor->participantInput(), QStringLiteral("Neu"));
    EXPECT_FALSE(editor->addParticipantButton()->isEnabled());
    pressReturn(editor->participantInput());
    EXPECT_EQ(model->newMeeting().newMeetingMetadata().participants.size(), 100u);
    EXPECT_EQ(editor->participantHint(), "Dieser Name ist bereits hinzugefügt oder die Liste ist voll.");
    // The refused name stays in the entry, so nothing typed is lost.
    EXPECT_EQ(editor->participantInput()->text(), "Neu");
}

TEST_F(MeetingEditors, AMeetingsEditorShowsItsStoredDetailsAndWritesADraftThatTheAutosaveStores) {
    std::unique_ptr<MeetingMetadataEditorView> editor(MeetingMetadataEditorView::forMeeting(*model, meeting));
    editor->show();
    EXPECT_EQ(textsOf(editor->participantBadges()), std::vector<std::string>{"Anna"});
    ASSERT_EQ(editor->fieldInputs().size(), 1u);
    EXPECT_EQ(editor->fieldInputs()[0]->toPlainText(), "Nordwerk");
    int edits = 0;
    // Counts metadataEdited signals, to show that one long paste is reported once.
    QObject::connect(editor.get(), &MeetingMetadataEditorView::metadataEdited, [&] { ++edits; });

    // 4500 characters set at once are cut to 4000 in both the draft and the field, with one edit
    // signal and no message.
    editor->fieldInputs()[0]->setPlainText(QString(4500, QLatin1Char('k')));
    EXPECT_EQ(model->drafts().metadataDrafts().at(meeting).fields[0].value, std::string(4000, 'k'));
    EXPECT_EQ(editor->fieldInputs()[0]->toPlainText().size(), 4000) << "cut without a message";
    EXPECT_EQ(edits, 1);

    // Only when the harness's main queue passes the autosave delay does the draft reach the stored
    // entry.
    harness.main.advance(RecorderHarness::autosaveDelay);
    EXPECT_EQ(entry().metadata->fields[0].value, std::string(4000, 'k'));
}

// A saved field whose definition has since been removed stays visible, marked saved, until its
// value is blanked.
TEST_F(MeetingEditors, SavedFieldsOfRemovedDefinitionsShowUntilTheirValueIsBlank) {
    const Uuid removed = Uuid::random();
    MeetingMetadata draft = model->drafts().metadata(entry());
    // This id is not among the library's custom fields, so the editor knows the field only from
    // the draft.
    draft.fields.push_back({removed, "Altes Feld", "Acme"});
    model->drafts().setMetadataDraft(meeting, draft);
    std::unique_ptr<MeetingMetadataEditorView> editor(MeetingMetadataEditorView::forMeeting(*model, meeting));
    ASSERT_EQ(editor->shownFields().size(), 2u);
    EXPECT_TRUE(editor->shownFields()[1].saved);
    EXPECT_EQ(editor->shownFields()[1].name, "Altes Feld");

    // A whitespace-only value counts as blank, and the orphaned field's row disappears.
    editor->fieldInputs()[1]->setPlainText(QStringLiteral("  "));
    EXPECT_EQ(editor->shownFields().size(), 1u);

    // A renamed definition shows its new name at once.
    const MeetingFieldDefinition renamed{customer.id, "Auftraggeber"};
    // The test expects no returned value from saving the definitions; the open editor then picks
    // up the new name for label and placeholder.
    ASSERT_EQ(harness.saveCustomFields({renamed}), std::nullopt);
    EXPECT_EQ(editor->shownFields()[0].name, "Auftraggeber");
    EXPECT_EQ(editor->fieldInputs()[0]->placeholderText(), "Auftraggeber");
}

// The editor sits in a wider scrolling column; at each width, the chip area must contain every
// chip and be exactly as tall as their lowest bottom edge.
TEST(VocabularyEditorView, InAWiderColumnEveryChipIsWhollyInsideAnAreaAsTallAsItsRows) {
    application();
    // As in a settings pane: the editor, capped at its own width, in a wider scrolling column.
    QScrollArea page;
    page.setWidgetResizable(true);
    // The raw new is safe to leave: setWidget and the layout hand column and editor to page as Qt
    // parents, which delete them.
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    auto* editor = new VocabularyEditorView(QStringLiteral("Allgemeine Wörter"));
    layout->addWidget(editor);
    layout->addStretch(1);
    page.setWidget(column);
    std::vector<std::string> words;
    for (int index = 0; index < 24; ++index) words.push_back("Fachbegriff" + std::to_string(index));
    editor->setPhrases(words);
    // 520 and 900 test one column narrower and one wider than the editor's own width cap.
    for (const int width : {520, 900}) {
        SCOPED_TRACE(width);
        page.resize(width, 150);
        page.show();
        // Showing lays out once; the heights found then ask for one more pass.
        for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
        const std::vector<RemovableBadge*> chips = editor->chips();
        ASSERT_EQ(chips.size(), words.size());
        QWidget* area = chips.front()->parentWidget();
        int bottom = 0;
        for (const RemovableBadge* chip : chips) {
            // A chip partly outside its area would be clipped.
            EXPECT_TRUE(area->rect().contains(chip->geometry())) << chip->text().toStdString();
            bottom = std::max(bottom, chip->geometry().bottom() + 1);
        }
        // An area taller than the chips leaves a gap; a shorter one cuts the last row.
        EXPECT_EQ(area->height(), bottom);
    }
}

// Blank words are refused silently, trimmed words are added, and a word the core rejects shows the
// core's message without being added.
TEST(VocabularyEditorView, AddsAndRemovesWordsAndReportsTheCoresMessages) {
    application();
    VocabularyEditorView editor(QStringLiteral("Allgemeine Wörter"));
    editor.show();
    std::vector<std::vector<std::string>> reported;
    QObject::connect(&editor, &VocabularyEditorView::phrasesEdited,
                     [&](const std::vector<std::string>& phrases) { reported.push_back(phrases); });
    EXPECT_EQ(editor.input()->accessibleName(), "Allgemeine Wörter");
    EXPECT_FALSE(editor.addButton()->isEnabled());
    // Whitespace alone keeps the button off, and Return emits nothing.
    type(editor.input(), QStringLiteral("   "));
    EXPECT_FALSE(editor.addButton()->isEnabled());
    pressReturn(editor.input());
    EXPECT_TRUE(reported.empty());

    editor.input()->clear();
    // The surrounding spaces are trimmed, and the field is cleared after adding.
    type(editor.input(), QStringLiteral(" Varnelo "));
    QTest::mouseClick(editor.addButton(), Qt::LeftButton);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported.back(), std::vector<std::string>{"Varnelo"});
    EXPECT_EQ(editor.input()->text(), "");

    // The tab is a control character, so the core's validation message appears.
    paste(editor.input(), QStringLiteral("Ein\tWort"));
    pressReturn(editor.input());
    EXPECT_EQ(editor.message(), "Ein Begriff darf maximal 100 Zeichen und keine Steuerzeichen enthalten.");

    // With 100 words a new one is refused with the core's message.
    std::vector<std::string> hundred;
    for (int index = 0; index < 100; ++index) hundred.push_back("Wort" + std::to_string(index));
    editor.setPhrases(hundred);
    editor.input()->clear();
    type(editor.input(), QStringLiteral("Neu"));
    pressReturn(editor.input());
    // With 100 words, the core's own validation text is shown as it is, and no 101st chip appears.
    EXPECT_EQ(editor.message(), "Bitte Deutsch oder Automatisch, Stärke 1–3 und höchstens 100 Begriffe wählen.");
    EXPECT_EQ(editor.chips().size(), 100u);

    // Removing one word reports the shortened list of 99, clears the message and leaves the
    // pending "Neu" in the field.
    QTest::mouseClick(editor.chips()[3]->removeButton(), Qt::LeftButton);
    EXPECT_EQ(reported.back().size(), 99u);
    EXPECT_EQ(editor.message(), "");
    EXPECT_EQ(editor.input()->text(), "Neu");
    // After Wort3 is removed, Wort4 moves to index 3; its remove button names the word for screen
    // readers.
    EXPECT_EQ(editor.chips()[3]->removeButton()->accessibleName(), "Wort Wort4 entfernen");
}

// Checks that the rename sheet refuses a blank title, keeps the typed text and shows the error
// when the write fails, and stores the trimmed title and closes once it succeeds.
TEST_F(MeetingEditors, TheRenameSheetStoresTheTrimmedTitleAndClosesOrShowsWhy) {
    QWidget host;
    host.show();
    // A QPointer turns null when the sheet deletes itself, which is how the test sees that it
    // closed.
    QPointer<MeetingRenameSheet> sheet = new MeetingRenameSheet(*model, entry(), &host);
    sheet->open();
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->titleField()->text(), "Planung");
    EXPECT_EQ(sheet->focusWidget(), sheet->titleField());
    EXPECT_FALSE(sheet->errorNotice()->isVisible());

    // selectAll before typing makes the new text replace the old title rather than extend it.
    sheet->titleField()->selectAll();
    type(sheet->titleField(), QStringLiteral("   "));
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    // Return with a blank title neither closes the sheet nor changes the stored title.
    pressReturn(sheet->titleField());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(entry().title, "Planung");

    // A library file that cannot be written: the notice says so, the sheet stays with the text.
    const auto file = harness.dataFolder() / "library.json";
    // A directory where library.json should be makes the library's write fail.
    std::filesystem::remove(file);
    std::filesystem::create_directories(file / "blockiert");
    sheet->titleField()->selectAll();
    type(sheet->titleField(), QStringLiteral(" Kundentermin "));
    pressReturn(sheet->titleField());
    // Until the library answers, the sheet waits with its title still and takes no second save.
    EXPECT_TRUE(sheet->titleField()->isReadOnly());
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    // settleWrites lets the background write finish; only then is the failure shown on the sheet.
    ASSERT_TRUE(harness.settleWrites());
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheet->titleField()->isReadOnly());
    EXPECT_TRUE(sheet->errorNotice()->isVisible());
    // Only the prefix naming the file is checked, since the system's reason that follows depends
    // on the platform.
    EXPECT_TRUE(sheet->errorNotice()->text().toStdString().starts_with("Die Datei „" + file.string() + "“ konnte nicht gespeichert werden: ")) << sheet->errorNotice()->text().toStdString();
    // The untrimmed text stays as typed, for another attempt.
    EXPECT_EQ(sheet->titleField()->text(), " Kundentermin ");

    // Removing the blocking directory lets the next save succeed.
    std::filesystem::remove_all(file);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    // The trimmed title is in the library at once, and automaticTitlePending becomes false; the
    // escape test shows it otherwise stays empty.
    EXPECT_EQ(entry().title, "Kundentermin");
    EXPECT_EQ(entry().automaticTitlePending, false);
    ASSERT_TRUE(harness.settleWrites());
    // Delivering the deferred-delete events lets a deleteLater take effect, so the QPointer can
    // turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sheet.isNull()) << "closed and gone";
}

// A screen reader or input tool sets a field's text through the accessibility interface, never
// by keys: the sheet saves that text and the participant entry offers to add it.
TEST_F(MeetingEditors, TextSetByAScreenReaderIsWhatTheRenameSheetSavesAndWhatAParticipantEntryAdds) {
    QWidget host;
    host.show();
    QPointer<MeetingRenameSheet> sheet = new MeetingRenameSheet(*model, entry(), &host);
    sheet->open();
    // No key events arrive, yet the save button must enable from the text alone.
    test::setTextAsScreenReader(*sheet->titleField(), QStringLiteral("Kundentermin"));
    EXPECT_TRUE(sheet->saveButton()->isEnabled());
    sheet->saveButton()->click();
    EXPECT_EQ(entry().title, "Kundentermin");

    std::unique_ptr<MeetingMetadataEditorView> editor(MeetingMetadataEditorView::forNewMeeting(*model));
    editor->show();
    test::setTextAsScreenReader(*editor->participantInput(), QStringLiteral("Anna Berg"));
    EXPECT_TRUE(editor->addParticipantButton()->isEnabled());
    editor->addParticipantButton()->click();
    EXPECT_EQ(model->newMeeting().newMeetingMetadata().participants, std::vector<std::string>{"Anna Berg"});
    EXPECT_EQ(editor->participantInput()->text(), "");
}

TEST_F(MeetingEditors, EscapeClosesTheRenameSheetWithoutStoring) {
    QWidget host;
    host.show();
    QPointer<MeetingRenameSheet> sheet = new MeetingRenameSheet(*model, entry(), &host);
    sheet->open();
    type(sheet->titleField(), QStringLiteral(" neu"));
    QTest::keyClick(sheet, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sheet.isNull());
    EXPECT_EQ(entry().title, "Planung");
    // Closing without storing leaves automaticTitlePending empty, not false as after a save.
    EXPECT_EQ(entry().automaticTitlePending, std::nullopt);
}

TEST(TranscriptSpeakerBadge, WashesItsNameInTheSpeakersColourStrongerInTheDarkScheme) {
    application();
    TranscriptSpeakerBadge badge(QStringLiteral("Sprecher 1 · Mikrofon"), SpeakerColorPreset::ocean);
    EXPECT_EQ(badge.accessibleName(), "Sprecher 1 · Mikrofon");
    badge.setPalette(MeetingTheme::palette(ColorScheme::light));
    EXPECT_NEAR(badge.background().alphaF(), 0.12, 0.005);
    badge.setPalette(MeetingTheme::palette(ColorScheme::dark));
    EXPECT_NEAR(badge.background().alphaF(), 0.2, 0.005);
    EXPECT_EQ(badge.background().rgb(), SpeakerColour::of(SpeakerColorPreset::ocean).rgb());
    // Pins the sage preset to its exact colour components.
    EXPECT_EQ(SpeakerColour::of(SpeakerColorPreset::sage), QColor::fromRgbF(0.6175f, 0.7675f, 0.6475f));
}

}  // namespace
}  // namespace varnelo::test
