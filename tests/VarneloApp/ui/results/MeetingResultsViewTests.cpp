/*
 * Tests the meeting results pane against seeded meetings. openPane builds a view model from the
 * fixture's harness, opens the pane on one listed meeting, shows it and calls settle, which drains
 * the model's main-thread queue and Qt's events until the results stop reading. Each test then
 * drives real widgets with QTest clicks and key presses, or writes to the harness's shared
 * transcript display preferences and settles again, and reads the outcome back through the pane's
 * accessors. Screenshot tests repeat one scene per colour scheme and put the light scheme back at
 * the end.
 */
#include "support/app/TwoSpeakerMeeting.hpp"

#include "MeetingCore/DiarizationResult.hpp"
#include "MeetingCore/TranscriptEdits.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "VarneloApp/qt/DesktopClipboard.hpp"
#include "VarneloApp/ui/parts/MeetingEmptyState.hpp"
#include "VarneloApp/ui/results/MeetingResultsView.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/results/ProcessingBadge.hpp"
#include "VarneloApp/ui/results/ResultsSearchBar.hpp"
#include "VarneloApp/ui/parts/StatusNotice.hpp"
#include "VarneloApp/ui/parts/SymbolButton.hpp"
#include "VarneloApp/ui/results/TranscriptBlockList.hpp"
#include "VarneloApp/ui/results/TranscriptPane.hpp"
#include "VarneloApp/ui/results/TranscriptSpeakerBadge.hpp"
#include "VarneloApp/viewmodel/results/TranscriptAppearance.hpp"
#include "support/widgets/WidgetTesting.hpp"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace varnelo {
namespace {

using test::application;
using test::saveScreenshot;
using Marks = std::vector<std::pair<int, int>>;

// Runs the view model's main thread and Qt's events until the pane has read its meeting.
void settle(test::ResultsMeeting& fixture, MeetingResultsView& pane) {
    // qWaitFor keeps processing Qt events while it polls. Each poll first runs the main-thread
    // queue, so work the model posts there reaches the pane before isReading is checked. If 30 s
    // pass, the EXPECT records a failure and the test goes on.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            fixture.harness.main.runUntilIdle();
            return !pane.results().isReading();
        },
        30'000));
}

// The pane of a meeting on the view model of `fixture`, shown and loaded.
std::unique_ptr<MeetingResultsView> openPane(test::ResultsMeeting& fixture, Clipboard& clipboard, bool summary = false) {
    // The QApplication has to exist before any widget is built.
    application();
    RecorderViewModel& model = fixture.harness.make();
    // The meeting is looked up in the library state and dereferenced, so the fixture's meeting
    // must already be listed when the model is made.
    auto pane = std::make_unique<MeetingResultsView>(model, fixture.harness.main, clipboard, fixture.harness.transcriptDisplay,
                                                     *model.libraryState().meeting(fixture.meeting), summary);
    pane->resize(900, 760);
    pane->show();
    settle(fixture, *pane);
    return pane;
}

std::vector<QString> legendNames(const TranscriptPane& transcript) {
    std::vector<QString> names;
    // Names come out in legend order, which the tests compare against the order of speakers.
    for (const TranscriptSpeakerBadge* badge : transcript.legend()) names.push_back(badge->name());
    return names;
}

void type(ResultsSearchBar& bar, const QString& query) {
    // The field is cleared first so that the query is exactly `query`. keyClicks sends real key
    // events, as a user's typing would.
    bar.field()->clear();
    QTest::keyClicks(bar.field(), query);
}

TEST(MeetingResultsView, ShowsTheTwoSpeakersAsCardsOfPlainTextWithTheirTimesNamesAndColours) {
    test::TwoSpeakerMeeting fixture;
    DesktopClipboard clipboard;
    const auto pane = openPane(fixture, clipboard);
    TranscriptPane& transcript = *pane->transcript();
    const TranscriptBlockList& document = *transcript.blockList();

    // The seeded meeting is completed, so the badge shows its finished title.
    EXPECT_EQ(pane->badge()->presentation().title, "Abgeschlossen");
    ASSERT_EQ(document.blockCount(), 3u);
    EXPECT_EQ(document.headerText(0), QStringLiteral("00:00:02   Anna"));
    EXPECT_EQ(document.headerText(1), QStringLiteral("00:00:10   Sprecher 1"));
    // Two consecutive segments of one speaker share a block, and their texts are joined by two
    // line separators. That gives a blank line inside one block rather than a new block.
    EXPECT_EQ(document.bodyText(2), QStringLiteral("Dann fangen wir an: <img src=x> &amp; %1.") + QChar::LineSeparator +
                                        QChar::LineSeparator + QStringLiteral("Erstens das Budget."));
    // Markup in a transcript is text: no image, no entity, no placeholder is interpreted, and
    // screen readers get the same text.
    EXPECT_TRUE(document.shownText().contains(QStringLiteral("   Anna\nDann fangen wir an: <img src=x> &amp; %1.")))
        << document.shownText().toStdString();
    // Unnamed speakers fall back to "Sprecher" and their label. Colours follow the legend order:
    // the first speaker gets ocean and the second violet.
    EXPECT_EQ(legendNames(transcript), (std::vector<QString>{QStringLiteral("Anna"), QStringLiteral("Sprecher 1")}));
    EXPECT_EQ(transcript.legend()[0]->preset(), SpeakerColorPreset::ocean);
    EXPECT_EQ(transcript.legend()[1]->preset(), SpeakerColorPreset::violet);
    EXPECT_TRUE(transcript.nameSpeakersButton()->isEnabled());
    EXPECT_TRUE(transcript.coloursButton()->isChecked());
    EXPECT_FALSE(transcript.clockHint()->isVisible());
    EXPECT_FALSE(transcript.noResults()->isVisible());

    // Time of day, then the colour switch, both as preferences the whole app shares: a choice
    // saved through the transcript display preferences reaches the pane; a value that merely
    // lands in the store, announced to no one, leaves it as it is.
    fixture.harness.preferences.setString(TranscriptAppearance::timestampModeKey, "clock");
    settle(fixture, *pane);
    EXPECT_EQ(document.headerText(1), QStringLiteral("00:00:10   Sprecher 1"));
    // Going through the shared display preferences announces the change. The meeting starts at
    // 10:15:00, so 10 s in reads 10:15:10.
    fixture.harness.transcriptDisplay.setTimestampMode(TranscriptTimestampMode::clock);
    settle(fixture, *pane);
    EXPECT_EQ(document.headerText(1), QStringLiteral("10:15:10   Sprecher 1"));
    // The switch writes to the shared preference, so every pane bound to it loses its speaker
    // colours, not just this one.
    QTest::mouseClick(transcript.coloursButton(), Qt::LeftButton);
    EXPECT_FALSE(fixture.harness.transcriptDisplay.highlightSpeakers());
    EXPECT_FALSE(transcript.coloursButton()->isChecked());
    EXPECT_EQ(transcript.coloursButton()->accessibleDescription(), QStringLiteral("Aus"));
}

TEST(MeetingResultsView, TheSearchMarksEveryTermInEveryBlockAndClearingItRemovesEveryMark) {
    test::TwoSpeakerMeeting fixture;
    DesktopClipboard clipboard;
    const auto pane = openPane(fixture, clipboard);
    ResultsSearchBar& bar = *pane->searchBar();
    const TranscriptBlockList& document = *pane->transcript()->blockList();
    EXPECT_FALSE(bar.count()->isVisible());
    EXPECT_FALSE(bar.clearButton()->isVisible());

    // "muller" matches "Müller" and "MÜLLER", ignoring umlauts and case. Block 2 contains neither,
    // so it is hidden.
    type(bar, QStringLiteral("muller"));
    EXPECT_EQ(bar.count()->text(), QStringLiteral("2 Sprecherblöcke"));
    EXPECT_TRUE(document.isShown(0));
    EXPECT_TRUE(document.isShown(1));
    EXPECT_FALSE(document.isShown(2));
    // Marks are (start, length) pairs. false selects the body, and "Müller" starts at index 19 of
    // "Guten Morgen, Frau Müller.".
    EXPECT_EQ(document.marks(0, false), (Marks{{19, 6}}));  // "Müller"
    EXPECT_EQ(document.marks(1, false), (Marks{{17, 6}}));  // "MÜLLER"

    // Both words, in names and texts, each occurrence marked.
    type(bar, QStringLiteral("anna e"));
    EXPECT_EQ(bar.count()->text(), QStringLiteral("2 Sprecherblöcke"));
    // true selects the header. In "00:00:02   Anna" the 8 clock characters and 3 spaces put "Anna"
    // at 11, with length 4.
    EXPECT_EQ(document.marks(0, true), (Marks{{11, 4}}));
    EXPECT_EQ(document.marks(2, true), (Marks{{11, 4}}));
    // Each single "e" is marked on its own: at 3 in Guten, at 10 in Morgen and at 23 in Müller.
    EXPECT_EQ(document.marks(0, false), (Marks{{3, 1}, {10, 1}, {23, 1}}));  // Guten, Morgen, Müller
    EXPECT_FALSE(document.isShown(1));

    type(bar, QStringLiteral(" Quartal "));
    EXPECT_EQ(bar.count()->text(), QStringLiteral("0 Sprecherblöcke"));
    EXPECT_TRUE(pane->transcript()->noResults()->isVisible());
    // The notice quotes the query as typed, with its leading and trailing spaces kept.
    EXPECT_EQ(pane->transcript()->noResults()->text(),
              QStringLiteral("Keine Treffer für „ Quartal “. Andere Stichwörter versuchen oder die Suche löschen."));

    type(bar, QStringLiteral("morgen"));
    // The clear button has to undo everything at once: the field text, the count, hidden blocks,
    // and header and body marks.
    QTest::mouseClick(bar.clearButton(), Qt::LeftButton);
    EXPECT_EQ(bar.field()->text(), QString());
    EXPECT_FALSE(bar.count()->isVisible());
    for (std::size_t block = 0; block < document.blockCount(); ++block) {
        EXPECT_TRUE(document.isShown(block));
        EXPECT_TRUE(document.marks(block, true).empty());
        EXPECT_TRUE(document.marks(block, false).empty());
    }

    type(bar, QStringLiteral("budget"));
    // Escape clears the query in the view model, not only in the field, and block 0 shows again.
    QTest::keyClick(bar.field(), Qt::Key_Escape);
    EXPECT_EQ(pane->results().search().searchQuery(), "");
    EXPECT_TRUE(document.isShown(0));
}

TEST(MeetingResultsView, CtrlFMovesTheFocusIntoTheSearchField) {
    test::TwoSpeakerMeeting fixture;
    DesktopClipboard clipboard;
    const auto pane = openPane(fixture, clipboard);
    pane->activateWindow();
    // Keyboard focus only moves inside the active window, so the shortcut check waits for
    // activation first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(pane.get()));
    pane->transcript()->coloursButton()->setFocus();
    // The shortcut is sent to another focused widget, which shows it works from anywhere in the
    // pane.
    QTest::keyClick(pane->transcript()->coloursButton(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(pane->searchBar()->field()->hasFocus());
    EXPECT_EQ(pane->searchBar()->searchButton()->accessibleName(), QStringLiteral("Suchen (Strg+F)"));
    // The tooltip goes through plain-text conversion, so the expected value is converted the same
    // way.
    EXPECT_EQ(pane->searchBar()->searchButton()->toolTip(), Qt::convertFromPlainText(QStringLiteral("Suchen (Strg+F)")));
}

TEST(MeetingResultsView, CopiesHeaderAndTranscriptToTheDesktopClipboard) {
    test::TwoSpeakerMeeting fixture;
    DesktopClipboard clipboard;
    const auto pane = openPane(fixture, clipboard);
    EXPECT_FALSE(pane->copyFeedback()->isVisible());
    QTest::mouseClick(pane->copyTranscriptButton(), Qt::LeftButton);
    EXPECT_EQ(pane->copyFeedback()->text(), QStringLiteral("Kopiert"));
    EXPECT_TRUE(pane->copyFeedback()->isVisible());
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(QStringLiteral("Datum: 01.03.2024, 10:15"))) << copied.toStdString();
    // The copy is the header and then the transcript, one line per segment in the form "name:
    // text". Markup is copied literally.
    EXPECT_TRUE(copied.endsWith(QStringLiteral("\n\nTranskript:\n\nAnna: Guten Morgen, Frau Müller.\n"
                                               "Sprecher 1: Morgen! Hier ist MÜLLER.\n"
                                               "Anna: Dann fangen wir an: <img src=x> &amp; %1.\n"
                                               "Anna: Erstens das Budget.")))
        << copied.toStdString();
    // The pane was opened with summary set to false, and the summary copy button stays hidden.
    EXPECT_FALSE(pane->copySummaryButton()->isVisible());
}

TEST(MeetingResultsView, UnfinishedWorkAndFailuresShowTheirRowAndNoticesAndAnEmptyState) {
    test::ResultsMeeting fixture;
    // The failed fixture leaves two sections unprocessed. That brings the warning badge, the
    // unfinished row and the retry button, and copying is hidden.
    fixture.fail();
    test::RecordingClipboard clipboard;
    const auto pane = openPane(fixture, clipboard);
    EXPECT_EQ(pane->badge()->presentation().title, "Verarbeitung prüfen");
    EXPECT_TRUE(pane->unfinishedText()->isVisible());
    EXPECT_EQ(pane->unfinishedText()->text(), QStringLiteral("2 Abschnitte noch offen"));
    EXPECT_TRUE(pane->retryButton()->isVisible());
    EXPECT_FALSE(pane->copyTranscriptButton()->isVisible());
    ASSERT_NE(pane->transcript()->placeholder(), nullptr);
    EXPECT_FALSE(pane->errorNotice()->isVisible());
    EXPECT_FALSE(pane->audioNotice()->isVisible());

    // The temporary stream is closed at the end of this statement, so the truncated "{" is on disk
    // before the model is told that the results changed.
    std::ofstream(fixture.seed.folder(fixture.meeting) / "transcript-edits.json") << "{";
    fixture.harness.model().inference().resultsChanged();
    settle(fixture, *pane);
    EXPECT_TRUE(pane->errorNotice()->isVisible());
    // The notice shows exactly the model's load error.
    EXPECT_EQ(pane->errorNotice()->text().toStdString(), *pane->results().loadError());
}

// A two-speaker transcript with a search, as a person sees it, in both schemes.
// Five speakers on the meeting track, three named by the user (one with a long name).
struct FiveSpeakerMeeting : test::ResultsMeeting {
    // Speaker k talks from 10k+1 to 10k+4 s inside a turn from 10k to 10k+10 s, so each segment
    // falls in exactly one turn labelled "0" to "4".
    FiveSpeakerMeeting() : ResultsMeeting(MeetingEntry::completed, 60) {
        std::vector<TranscriptSegment> segments;
        std::vector<SpeakerTurn> turns;
        for (int speaker = 0; speaker < 5; ++speaker) {
            const double start = speaker * 10;
            segments.push_back({Uuid::random(), start + 1, start + 4, AudioSource::meeting, std::nullopt,
                                "Beitrag Nummer " + std::to_string(speaker + 1) + "."});
            turns.push_back({std::to_string(speaker), start, start + 10, AudioSource::meeting});
        }
        complete(segments);
        const std::filesystem::path folder = seed.folder(meeting);
        const Uuid generation = Uuid::random();
        TranscriptStorage::save(DiarizationResult(meeting, generation, true, turns), folder / DiarizationResult::fileName);
        TranscriptEdits edits;
        // The names are saved with the diarization's generation, so they apply to its speakers
        // "0", "2" and "4". Speakers 1 and 3 keep their default names.
        edits.speakerNames = {{"0", "Anna"}, {"2", "Dr. Konstantin Oberholzer-Lindqvist"}, {"4", "Cem"}};
        edits.speakerGeneration = generation;
        TranscriptStorage::save(edits, folder / TranscriptEdits::fileName);
    }
};

// The legend is a grid of columns at least 150 wide: the badges of one column share its leading
// edge, a row holds as many as fit, and a long name stays within its column.
TEST(MeetingResultsView, TheLegendListsTheSpeakersInAGridOfColumnsBesideTheColourSwitch) {
    FiveSpeakerMeeting fixture;
    DesktopClipboard clipboard;
    const auto pane = openPane(fixture, clipboard);
    TranscriptPane& transcript = *pane->transcript();
    EXPECT_EQ(legendNames(transcript), (std::vector<QString>{QStringLiteral("Anna"), QStringLiteral("Sprecher 1"),
                                                             QStringLiteral("Dr. Konstantin Oberholzer-Lindqvist"),
                                                             QStringLiteral("Sprecher 3"), QStringLiteral("Cem")}));
    EXPECT_FALSE(transcript.coloursButton()->icon().isNull());
    const QWidget* area = transcript.legend()[0]->parentWidget();
    for (const int width : {900, 560}) {
        SCOPED_TRACE(width);
        pane->resize(width, 760);
        QCoreApplication::processEvents();
        pane->layout()->activate();
        // The columns are at least 150 wide with gaps of 8. For an area 600 wide, 608 / 158 gives
        // 3 columns of (600 - 16) / 3 = 194, which start at x = 0, 202 and 404.
        const int columns = (area->width() + 8) / (150 + 8);
        ASSERT_GE(columns, 2);
        ASSERT_LT(columns, 5);
        const int column = (area->width() - 8 * (columns - 1)) / columns;
        std::vector<QRect> frames;
        for (const TranscriptSpeakerBadge* badge : transcript.legend()) frames.push_back(badge->geometry());
        for (std::size_t index = 0; index < frames.size(); ++index) {
            // Badges fill the rows left to right, so index modulo columns gives the badge's
            // column.
            const int place = static_cast<int>(index) % columns;
            EXPECT_NEAR(frames[index].x(), place * (column + 8), 1) << index;
            EXPECT_LE(frames[index].width(), column + 1) << index;
            if (place > 0) {
                EXPECT_EQ(frames[index].y(), frames[index - 1].y()) << index;
            } else if (index > 0) {
                // The first badge of a row starts at least one gap below the bottom of the row
                // above.
                EXPECT_GE(frames[index].y(), frames[index - 1].bottom() + 8) << index;
            }
        }
        // The grid ends before the switch, which stays at the row's trailing edge.
        EXPECT_LE(area->geometry().right() + 16, transcript.coloursButton()->geometry().left() + 1);
        EXPECT_GE(area->height(), frames.back().bottom());
    }
}

TEST(Screenshots, TwoSpeakerTranscriptWithASearch) {
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        test::TwoSpeakerMeeting fixture;
        application();
        // Each scheme gets its own fixture and pane, so the pane is built already in that scheme.
        MeetingTheme::apply(scheme);
        DesktopClipboard clipboard;
        const auto pane = openPane(fixture, clipboard);
        // In the app the pane stands in the detail column, inside its margins.
        QWidget column;
        column.setAutoFillBackground(true);
        auto* margins = new QVBoxLayout(&column);
        margins->setContentsMargins(24, 24, 24, 24);
        // Adding the pane to the layout reparents it into `column`.
        margins->addWidget(pane.get());
        column.resize(900, 760);
        column.show();
        type(*pane->searchBar(), QStringLiteral("muller"));
        // The pause lets the search's repaint reach the screen before the capture.
        QTest::qWait(200);
        saveScreenshot(column, scheme == ColorScheme::light ? "results-transcript-search" : "results-transcript-search-dark");
        // `column` is destroyed before `pane` and would delete its children. Detaching the pane
        // leaves deleting it to the unique_ptr alone.
        pane->setParent(nullptr);
    }
    // The theme is global, so the light scheme is restored for the tests that follow.
    MeetingTheme::apply(ColorScheme::light);
}

TEST(Screenshots, TheLegendOfFiveSpeakersInBothSchemes) {
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        FiveSpeakerMeeting fixture;
        application();
        MeetingTheme::apply(scheme);
        DesktopClipboard clipboard;
        const auto pane = openPane(fixture, clipboard);
        // The pane fills its background with the scheme's colour, so the screenshot shows the
        // scheme and not whatever lies behind it.
        pane->setAutoFillBackground(true);
        pane->resize(760, 640);
        QCoreApplication::processEvents();
        saveScreenshot(*pane, scheme == ColorScheme::light ? "results-legend-five-speakers" : "results-legend-five-speakers-dark");
    }
    MeetingTheme::apply(ColorScheme::light);
}

}  // namespace
}  // namespace varnelo
