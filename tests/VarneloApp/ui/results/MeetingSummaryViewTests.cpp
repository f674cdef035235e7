/*
 * Tests the summary tab of the results pane and the sheets it opens. SummaryWindow seeds the
 * two-voice meeting, with or without a saved summary, and opens the pane with its summary tab. It
 * finds the summary view the pane created and shares the pane's results with the fixture, so that
 * settle and `results` reach the same state. Sheets follow that state: setting evidence,
 * showSpeakers or editing in the results opens the matching sheet, and rejecting or finishing a
 * save clears it, after which sheets() returns null. The tests check literal text, accessible
 * source links, the hint limit, search marks and their contrast.
 */
#include "VarneloApp/ui/results/EvidenceSourceSheet.hpp"
#include "VarneloApp/ui/parts/MeetingEmptyState.hpp"
#include "VarneloApp/ui/results/MeetingResultsView.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/results/ResultsSheets.hpp"
#include "VarneloApp/ui/results/SpeakerNamesSheet.hpp"
#include "VarneloApp/ui/parts/StatusNotice.hpp"
#include "VarneloApp/ui/results/SummaryDocumentView.hpp"
#include "VarneloApp/ui/results/MeetingSummaryView.hpp"
#include "VarneloApp/ui/parts/ThemedLabel.hpp"
#include "VarneloApp/ui/results/TranscriptCorrectionSheet.hpp"

#include "MeetingCore/TranscriptEdits.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "support/app/ScriptedMeetingQuestions.hpp"
#include "support/app/TwoVoices.hpp"
#include "VarneloApp/ui/meeting/MeetingDetailView.hpp"
#include "support/widgets/WidgetTesting.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCharFormat>

#include <string>
#include <vector>

namespace varnelo {
namespace {

using test::application;
using test::contrastRatio;
using test::nameOf;
using test::saveScreenshot;

// The two-voice meeting's results pane on the summary tab, with the summary pane set into it,
// laid out at the width of a detail column.
struct SummaryWindow : test::TwoVoices {
    explicit SummaryWindow(bool withSummary = true) {
        application();
        // The summary has to be on disk before the model is made, so the pane reads it while
        // loading.
        if (withSummary) saveSummary();
        RecorderViewModel& model = harness.make();
        pane = std::make_unique<MeetingResultsView>(model, harness.main, clipboard, harness.transcriptDisplay,
                                                    *model.libraryState().meeting(meeting), true);
        // The pane builds the summary view inside itself, so the test finds it as a descendant.
        // The pointer stays valid while `pane` lives.
        summary = pane->findChild<MeetingSummaryView*>();
        pane->resize(760, 900);
        pane->show();
        // Handing the pane's results to the fixture lets settle wait on this pane's reading.
        results = pane->results().shared_from_this();
        settle();
    }

    std::unique_ptr<MeetingResultsView> pane;
    MeetingSummaryView* summary;
};

// Comparing std::string values lets gtest print a readable diff when a check fails.
std::string plain(const QString& text) { return text.toStdString(); }

TEST(MeetingSummaryView, ShowsTheSummaryLiterallyAndItsSourcesOpenTheEvidenceSheet) {
    SummaryWindow window;
    MeetingSummaryView& pane = *window.summary;
    EXPECT_TRUE(pane.document()->isVisible());
    EXPECT_FALSE(pane.placeholder()->isVisible());
    EXPECT_FALSE(pane.notice()->isVisible());
    const std::string shown = plain(pane.document()->toPlainText());
    // Markup, entities and placeholders in the summary are shown as they are written.
    for (const char* line : {"Kurzfassung", "<b>Budget</b> &amp; %1 geprüft", "Keine belegten Angaben.",
                             "Ich · Termin: offen", "Verantwortlich: offen · Freitag", "Quelle: „dem Budget“"}) {
        EXPECT_NE(shown.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(plain(pane.requestButton()->text()), "Neu zusammenfassen");

    // The first point's source link: the sheet lists the cited segments in transcript order.
    Q_EMIT pane.document()->sourcesRequested(pane.document()->sections()[0].points[0]);
    EvidenceSourceSheet* sheet = window.pane->sheets()->evidence();
    ASSERT_NE(sheet, nullptr);
    std::vector<std::string> lines;
    for (const QLabel* line : sheet->lines()) {
        // Each line is plain text, so cited words that look like markup are shown literally.
        EXPECT_EQ(line->textFormat(), Qt::PlainText);
        lines.push_back(plain(line->text()));
    }
    // Each cited segment gives two lines: "time · speaker", then its text, in transcript order.
    EXPECT_EQ(lines, (std::vector<std::string>{"00:00:00 · Sprecher 0", "Guten Morgen zusammen", "00:00:02 · Sprecher 0",
                                               "Wir fangen mit dem Budget an"}));
    // Rejecting the sheet clears the evidence in the results, and that removes the sheet.
    sheet->reject();
    EXPECT_EQ(window.results->evidence(), std::nullopt);
    EXPECT_EQ(window.pane->sheets()->evidence(), nullptr);
}

// Screen readers find every source as a link named after its text inside the summary's text,
// and pressing it through its action opens the cited passages, as a click on it does.
TEST(MeetingSummaryView, EverySourceIsALinkToScreenReadersThatOpensItsPassagesThroughItsAction) {
    SummaryWindow window;
    SummaryDocumentView& document = *window.summary->document();
    QAccessibleInterface* summary = QAccessible::queryAccessibleInterface(&document);
    ASSERT_NE(summary->textInterface(), nullptr);
    // The whole text is read with a length of -1. The link checks below compare positions inside
    // it.
    const QString text = summary->textInterface()->text(0, -1);
    EXPECT_EQ(text, document.toPlainText());

    std::vector<QAccessibleInterface*> links;
    std::vector<std::string> names;
    for (int index = 0; index < summary->childCount(); ++index) {
        QAccessibleInterface* child = summary->child(index);
        // Other children are skipped but still counted, so indexOfChild must match the index among
        // all children.
        if (child->role() != QAccessible::Link) continue;
        links.push_back(child);
        names.push_back(plain(child->text(QAccessible::Name)));
        EXPECT_EQ(child->parent(), summary);
        EXPECT_EQ(summary->indexOfChild(child), index);
        // The link lies where its text is drawn: the middle of its first character is inside it.
        const int offset = static_cast<int>(text.indexOf(child->text(QAccessible::Name)));
        ASSERT_GE(offset, 0);
        EXPECT_TRUE(child->rect().contains(summary->textInterface()->characterRect(offset).center()))
            << names.back() << " " << child->rect().x() << "," << child->rect().y();
        // The link's centre must lie within the viewport, so the link is on screen and not
        // scrolled away.
        EXPECT_TRUE(document.viewport()->rect().contains(document.viewport()->mapFromGlobal(child->rect().center())));
    }
    std::vector<std::string> sources;
    for (const SummaryContent::Section& section : document.sections()) {
        for (const SummaryContent::Point& point : section.points) sources.push_back(point.source);
    }
    // Links appear in section and point order, one per point, each named after its source.
    EXPECT_EQ(names, sources);
    ASSERT_GE(links.size(), 2u);

    ASSERT_NE(links[1]->actionInterface(), nullptr);
    EXPECT_EQ(links[1]->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    // The press on the second link must open the second point of the first section, so the first
    // section needs at least two points.
    links[1]->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EvidenceSourceSheet* sheet = window.pane->sheets()->evidence();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(window.results->evidence().has_value());
    EXPECT_EQ(window.results->evidence()->ids, document.sections()[0].points[1].sourceSegmentIDs);
    sheet->reject();

    // A search that leaves one point leaves one link.
    window.results->search().setSearchQuery("Abschluss");
    int shown = 0;
    for (int index = 0; index < summary->childCount(); ++index) shown += summary->child(index)->role() == QAccessible::Link;
    EXPECT_EQ(shown, 1);
}

TEST(MeetingSummaryView, TheHintCountsItsCharactersAndTheSearchMarksEveryWord) {
    SummaryWindow window;
    MeetingSummaryView& pane = *window.summary;
    // The limit of 1500 is shown with German digit grouping.
    EXPECT_EQ(plain(pane.counter()->text()), "0 / 1.500 Zeichen");
    pane.hintEditor()->setPlainText(QString(1501, QLatin1Char('a')));
    // Every edit of the hint reaches the results, even when it is over the limit.
    EXPECT_EQ(window.results->summaryPrompt(), std::string(1501, 'a'));
    // At 1501 characters the count is one over: it turns red, the request is blocked and a notice
    // shows.
    EXPECT_EQ(plain(pane.counter()->text()), "1501 / 1.500 Zeichen");
    EXPECT_EQ(pane.counter()->colour(), MeetingTheme::Colour::red);
    EXPECT_FALSE(pane.requestButton()->isEnabled());
    EXPECT_TRUE(pane.notice()->isVisible());
    pane.hintEditor()->setPlainText(QStringLiteral("Nur Aufgaben"));
    EXPECT_EQ(pane.counter()->colour(), MeetingTheme::Colour::secondary);
    EXPECT_TRUE(pane.requestButton()->isEnabled());

    // "budget" is in two overview points and one task, three times in all with the quotes.
    window.results->search().setSearchQuery("budget");
    const std::string shown = plain(pane.document()->toPlainText());
    // A section with no hit, here "Offene Fragen", is left out of the shown text.
    EXPECT_EQ(shown.find("Offene Fragen"), std::string::npos);
    std::vector<std::string> marked;
    // Marks are (start, length) pairs into the document's plain text, so each slice must be
    // exactly a hit.
    for (const auto& [start, length] : pane.document()->marks()) {
        marked.push_back(plain(pane.document()->toPlainText().mid(start, length)));
    }
    EXPECT_EQ(marked, (std::vector<std::string>{"Budget", "Budget", "Budget", "Budget", "Budget"}));
    window.results->search().setSearchQuery("Urlaub");
    EXPECT_TRUE(pane.noResults()->isVisible());
    EXPECT_EQ(plain(pane.noResults()->text()),
              "Keine Treffer für „Urlaub“. Andere Stichwörter versuchen oder die Suche löschen.");
    window.results->search().setSearchQuery("");
    // Clearing the query removes every mark.
    EXPECT_TRUE(pane.document()->marks().empty());
}

// A hit reads as clearly as the text around it should: in the secondary text of a source line
// it kept that grey on the yellow wash, 2.5:1 in the dark scheme and 2.8:1 in the light one.
TEST(MeetingSummaryView, SearchHitsAreReadableOnTheirWashInBothSchemes) {
    SummaryWindow window;
    SummaryDocumentView& document = *window.summary->document();
    window.results->search().setSearchQuery("Folien");
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(nameOf(scheme));
        MeetingTheme::apply(scheme);
        // grab forces a paint, and that is when the document takes on the scheme's colours.
        document.grab();  // the document takes the scheme's colours when it is drawn
        const QColor around = document.viewport()->palette().color(document.viewport()->backgroundRole());
        int hits = 0;
        for (QTextBlock block = document.document()->begin(); block.isValid(); block = block.next()) {
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                const QTextCharFormat format = fragment.fragment().charFormat();
                // Only fragments with a background brush are hits. Everything else is text without
                // a wash.
                if (format.background().style() == Qt::NoBrush) continue;
                ++hits;
                const QColor wash = format.background().color();
                // The wash is blended over the viewport's colour by its alpha. A red of 1.0 at
                // alpha 0.5 over a background red of 0.0 gives 0.5, and the foreground's contrast
                // is measured against that blend.
                const QColor behind = QColor::fromRgbF(
                    wash.redF() * wash.alphaF() + around.redF() * (1 - wash.alphaF()),
                    wash.greenF() * wash.alphaF() + around.greenF() * (1 - wash.alphaF()),
                    wash.blueF() * wash.alphaF() + around.blueF() * (1 - wash.alphaF()));
                EXPECT_GE(contrastRatio(format.foreground().color(), behind), 4.5) << fragment.fragment().text().toStdString();
            }
        }
        EXPECT_EQ(hits, 4) << "two points and their two source lines";
    }
    MeetingTheme::apply(ColorScheme::light);
}

TEST(MeetingSummaryView, AMeetingWithoutSummaryShowsTheEmptyState) {
    SummaryWindow window(false);
    // Without a saved summary the placeholder replaces the document, and the button asks for a
    // first summary.
    EXPECT_TRUE(window.summary->placeholder()->isVisible());
    EXPECT_FALSE(window.summary->document()->isVisible());
    EXPECT_EQ(plain(window.summary->requestButton()->text()), "Zusammenfassen");
}

TEST(MeetingSummaryView, TheNamesSheetSavesWhatWasTypedLiterallyAndCloses) {
    SummaryWindow window;
    MeetingResults& results = *window.results;
    // Raising the flag in the results opens the names sheet, with one field per speaker label.
    results.edits().setShowSpeakers(true);
    SpeakerNamesSheet* sheet = window.pane->sheets()->speakerNames();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->field("0"), nullptr);
    // An empty field shows the speaker's default name as its placeholder.
    EXPECT_EQ(plain(sheet->field("1")->placeholderText()), "Sprecher 1");
    QTest::keyClicks(sheet->field("0"), QStringLiteral("<i>Anna</i> & %1"));
    sheet->saveButton()->click();
    // Saving lowers the flag, which closes the sheet.
    EXPECT_FALSE(results.edits().showSpeakers());
    EXPECT_EQ(window.pane->sheets()->speakerNames(), nullptr);
    window.settle();
    // The typed markup becomes the name exactly as typed.
    EXPECT_EQ(results.transcript()->speakerName(0), "<i>Anna</i> & %1");
    EXPECT_TRUE(window.summary->notice()->isVisible());
    // The summary was made from the earlier transcript, so the pane says the transcript has
    // changed.
    EXPECT_EQ(plain(window.summary->notice()->text()), SummaryContent::transcriptChanged);
}

TEST(MeetingSummaryView, TheCorrectionSheetSavesOnlyWithoutBlankTextsAndSaysWhenTheNameWasNotKept) {
    SummaryWindow window;
    MeetingResults& results = *window.results;
    // Block 1 holds the segment at 00:00:05, which is said[2], so the sheet has an editor for it.
    results.edits().setEditing(results.transcript()->blocks()[1]);
    TranscriptCorrectionSheet* sheet = window.pane->sheets()->correction();
    ASSERT_NE(sheet, nullptr);
    QPlainTextEdit* editor = sheet->editor(window.said[2].id);
    EXPECT_EQ(plain(editor->accessibleName()), "Transkript-Korrektur 00:00:05");
    EXPECT_TRUE(sheet->nameField()->isVisibleTo(sheet));
    // A text of only whitespace counts as blank and blocks saving.
    editor->setPlainText(QStringLiteral(" \n "));
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    editor->setPlainText(QStringLiteral("Ich übernehme <b>alle</b> Folien"));
    EXPECT_TRUE(sheet->saveButton()->isEnabled());

    // Reassigning the speakers under a new generation stops the typed name from being kept.
    window.assignSpeakers(Uuid::random());
    QTest::keyClicks(sheet->nameField(), QStringLiteral("Bernd"));
    sheet->saveButton()->click();
    // The sheet stays open on that save. The text is still stored, the name field goes and a
    // notice says why.
    EXPECT_EQ(window.pane->sheets()->correction(), sheet);
    EXPECT_TRUE(sheet->notice()->isVisibleTo(sheet));
    EXPECT_FALSE(sheet->nameField()->isVisibleTo(sheet));
    window.settle();
    EXPECT_EQ(results.document()->segments[2].text, "Ich übernehme <b>alle</b> Folien");

    // A second save has no name to keep, so it closes the sheet and clears editing.
    sheet->saveButton()->click();
    EXPECT_EQ(window.pane->sheets()->correction(), nullptr);
    EXPECT_EQ(results.edits().editing(), std::nullopt);
}

// The summary pane and the three sheets as a user sees them, in both schemes.
TEST(Screenshots, MeetingSummaryViewAndItsSheetsInBothSchemes) {
    SummaryWindow window;
    window.results->setSummaryPrompt("Bitte vor allem die Aufgaben mit Verantwortlichen festhalten.");
    window.results->search().setSearchQuery("Folien");
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const std::string name = scheme == ColorScheme::dark ? "dark" : "light";
        MeetingTheme::apply(scheme);
        // The pane fills its background with the scheme's colour, so the capture shows the scheme.
        window.pane->setAutoFillBackground(true);
        // Word-wrapped notices take their height once the layout has run with the width.
        QCoreApplication::processEvents();
        window.pane->layout()->activate();
        // The notices wrap, and they take their height only after the layout has run at this
        // width, which needs a second pass of events.
        QCoreApplication::processEvents();
        saveScreenshot(*window.pane, "summary-pane-" + name);

        window.results->edits().setShowSpeakers(true);
        SpeakerNamesSheet* names = window.pane->sheets()->speakerNames();
        names->field("0")->setText(QStringLiteral("Anna Berg"));
        QCoreApplication::processEvents();
        saveScreenshot(*names, "speaker-names-sheet-" + name);
        // Each sheet is rejected after its capture, so the next one opens from a clean state.
        names->reject();

        window.results->edits().setEditing(window.results->transcript()->blocks()[0]);
        QCoreApplication::processEvents();
        saveScreenshot(*window.pane->sheets()->correction(), "correction-sheet-" + name);
        window.pane->sheets()->correction()->reject();

        window.summary->document()->sourcesRequested(window.summary->document()->sections()[0].points[0]);
        QCoreApplication::processEvents();
        saveScreenshot(*window.pane->sheets()->evidence(), "evidence-sheet-" + name);
        window.pane->sheets()->evidence()->reject();
    }
    MeetingTheme::apply(ColorScheme::light);
}

// The summary tab in a meeting's pane, as the workspace shows it.
TEST(Screenshots, SummaryTabOfAMeeting) {
    test::TwoVoices meeting;
    application();
    meeting.saveSummary();
    RecorderViewModel& model = meeting.harness.make();
    test::ScriptedMeetingQuestions questions;
    std::string tab = "Zusammenfassung";
    // The tab binding reads and writes the local `tab`, which starts as "Zusammenfassung".
    MeetingDetailView view(model, *model.libraryState().meeting(meeting.meeting),
                           MeetingDetail::TabBinding{[&] { return tab; }, [&](const std::string& chosen) { tab = chosen; }},
                           MeetingViewServices{meeting.harness.main, questions, meeting.clipboard,
                                               meeting.harness.transcriptDisplay});
    view.resize(1000, 1100);
    view.show();
    auto* pane = view.findChild<MeetingResultsView*>();
    ASSERT_NE(pane, nullptr);
    // The results are handed to the fixture so that settle waits until this pane has read the
    // meeting.
    meeting.results = pane->results().shared_from_this();
    meeting.settle();
    QCoreApplication::processEvents();
    ASSERT_NE(view.findChild<MeetingSummaryView*>(), nullptr);
    EXPECT_TRUE(view.findChild<SummaryDocumentView*>()->isVisible());
    saveScreenshot(view, "meeting-summary-tab");
}

}  // namespace
}  // namespace varnelo
