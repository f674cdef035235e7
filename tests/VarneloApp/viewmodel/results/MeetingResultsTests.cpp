/*
 * Exercises the MeetingResults pane model on seeded meetings: transcript blocks with speaker
 * names, colours and timestamps, copying to a fake clipboard, the status badge and the
 * unfinished-work row, summary freshness, search and retry. Tests open a pane through
 * TwoSpeakerMeeting or ResultsMeeting fixtures. New data reaches an open pane only when a reading
 * is asked for, through inference().resultsChanged() or reload(), and shows once settle() has run
 * that reading. Several tests change files in the meeting's folder (clock, edits, summary,
 * removed-audio marker) and then check how the next reading reacts.
 */
#include "support/app/TwoSpeakerMeeting.hpp"

#include "MeetingCore/AudioArchive.hpp"
#include "MeetingCore/DiarizationResult.hpp"
#include "MeetingCore/MeetingExport.hpp"
#include "MeetingCore/RecordingClock.hpp"
#include "MeetingCore/SummaryArtifact.hpp"
#include "MeetingCore/TranscriptEdits.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "support/MachineTimeZone.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <functional>
#include <string>
#include <vector>

namespace varnelo {

// Badges in failure messages as the user reads them.
void PrintTo(const StatusPresentation& badge, std::ostream* out) {
    *out << '"' << badge.title << "\" " << badge.icon << " colour " << static_cast<int>(badge.colour)
         << (badge.spinning ? " spinning" : "");
}

namespace test {
namespace {

using Colour = StatusPresentation::Colour;

using Blocks = std::vector<std::size_t>;

// Collects one speaker name per displayed block, by block index; transcript() is dereferenced, so
// the pane must already hold a transcript.
std::vector<std::string> names(const MeetingResults& results) {
    std::vector<std::string> list;
    for (std::size_t index = 0; index < results.transcript()->blocks().size(); ++index) {
        list.push_back(results.transcript()->speakerName(index));
    }
    return list;
}

TEST(MeetingResults, ShowsTheSpeakerBlocksWithNamesColoursAndTimesAndCopiesHeaderAndCorrectedText) {
    TwoSpeakerMeeting fixture;
    MeetingResults& results = fixture.open();
    // Set after opening: the export header checked below still carries this draft, since
    // meetingForExport reads the drafts at copy time.
    fixture.harness.model().drafts().setNoteDraft(fixture.meeting, "Agenda: Budget");

    ASSERT_TRUE(results.loaded());
    const TranscriptPresentation& transcript = *results.transcript();
    ASSERT_EQ(transcript.blocks().size(), 3u);
    EXPECT_EQ(names(results), (std::vector<std::string>{"Anna", "Sprecher 1", "Anna"}));
    // The block text keeps markup-like text and the %1 placeholder verbatim, and Anna's two
    // consecutive segments are joined into one block with a blank line between them.
    EXPECT_EQ(transcript.blocks()[2].text, "Dann fangen wir an: <img src=x> &amp; %1.\n\nErstens das Budget.");
    EXPECT_EQ(transcript.speakers(), (Blocks{0, 1}));
    EXPECT_TRUE(transcript.hasSpeakerIDs());
    // With sage passed in, the two known speakers get ocean and violet, and a microphone speaker
    // the transcript does not know gets slate.
    const auto colours = transcript.colours(SpeakerColorPreset::sage);
    EXPECT_EQ(TranscriptPresentation::colour(colours, transcript.blocks()[0].speaker), SpeakerColorPreset::ocean);
    EXPECT_EQ(TranscriptPresentation::colour(colours, transcript.blocks()[1].speaker), SpeakerColorPreset::violet);
    EXPECT_EQ(TranscriptPresentation::colour(colours, {AudioSource::microphone, "mic:9"}), SpeakerColorPreset::slate);
    EXPECT_EQ(results.timestamp(transcript.blocks()[1].firstSegment().startSeconds, TranscriptTimestampMode::elapsed),
              "00:00:10");
    // Elapsed time is hours, minutes and seconds: 3725 s is 1 h (3600) plus 2 min (120) plus 5 s,
    // giving "01:02:05".
    EXPECT_EQ(results.timestamp(3'725, TranscriptTimestampMode::elapsed), "01:02:05");
    // 09:15 UTC is 10:15 in Berlin in March.
    EXPECT_EQ(results.timestamp(10, TranscriptTimestampMode::clock), "10:15:10");
    // No hint is shown because the seeded meeting has a recording clock, so clock times are
    // available.
    EXPECT_FALSE(results.showsClockHint(TranscriptTimestampMode::clock));
    EXPECT_TRUE(results.showsTranscriptCopy());

    results.copying().copyTranscript();
    EXPECT_EQ(results.copying().copyStatus(), "Kopiert");
    const MeetingEntry shown = fixture.harness.model().drafts().meetingForExport(results.meeting());
    const std::string header = MeetingExport::header(shown, true, fixture.clock);
    EXPECT_EQ(header.rfind("Datum: 01.03.2024, 10:15", 0), 0u) << header;
    EXPECT_NE(header.find("Agenda: Budget"), std::string::npos) << header;
    // Unlike the display, the clipboard lists each segment on its own line with its speaker's
    // name, so block 2 yields two "Anna:" lines after the header.
    EXPECT_EQ(fixture.clipboard.content, header +
                                             "\n\nTranskript:\n\n"
                                             "Anna: Guten Morgen, Frau Müller.\n"
                                             "Sprecher 1: Morgen! Hier ist MÜLLER.\n"
                                             "Anna: Dann fangen wir an: <img src=x> &amp; %1.\n"
                                             "Anna: Erstens das Budget.");

    // A clipboard that refuses the write turns the copy status into the failure text rather than
    // "Kopiert".
    fixture.clipboard.refuses = true;
    results.copying().copyTranscript();
    EXPECT_EQ(results.copying().copyStatus(), "Kopieren fehlgeschlagen");
}

TEST(MeetingResults, ClockTimesOfARecordingWithoutClockCountFromTheMeetingsCreationInTheMachinesZone) {
    // Kept for the whole test, so the machine's zone is New York while the pane computes clock
    // times.
    MachineTimeZone zone("America/New_York");
    TwoSpeakerMeeting fixture;
    // Removing the clock file leaves the pane with only the meeting's creation time to count clock
    // times from.
    std::filesystem::remove(fixture.seed.folder(fixture.meeting) / RecordingClock::fileName);
    MeetingResults& results = fixture.open();

    EXPECT_FALSE(results.recordingClock().has_value());
    EXPECT_TRUE(results.showsClockHint(TranscriptTimestampMode::clock));
    EXPECT_FALSE(results.showsClockHint(TranscriptTimestampMode::elapsed));
    const RecordingClock creation{results.meeting().createdAt, "America/New_York"};
    const Date later(results.meeting().createdAt.secondsSinceReferenceDate() + 20);
    // The expected value is built the same way: creation time plus 20 seconds, printed in the
    // machine's zone as HH:mm:ss.
    EXPECT_EQ(results.timestamp(20, TranscriptTimestampMode::clock),
              creation.print(later, "HH:mm:ss", RecordingClock::Locale::posix));
}

TEST(MeetingResults, AJobCompletedWhileThePaneIsOpenAppearsAfterTheNextRevision) {
    ResultsMeeting fixture;
    fixture.complete({{Uuid::random(), 1, 3, AudioSource::meeting, std::nullopt, "Guten Morgen zusammen."}});
    MeetingResults& results = fixture.open();
    int redraws = 0;
    // Counts content notifications, to show below that a reading that changes the transcript
    // notifies exactly once.
    const auto subscription = results.observe(MeetingResults::Change::content, [&] { ++redraws; });
    EXPECT_EQ(results.transcript()->blocks().size(), 1u);
    // One processing window is still pending here, so the row counts one open section.
    EXPECT_EQ(results.unfinishedText(), "1 Abschnitte noch offen");

    fixture.complete({{Uuid::random(), 61, 63, AudioSource::meeting, std::nullopt, "Bis morgen."}});
    fixture.harness.main.runUntilIdle();
    // The second window completes without any reading being asked for, so the pane still shows the
    // old single block.
    EXPECT_EQ(results.transcript()->blocks().size(), 1u) << "no other channel tells the pane about new results";

    // Asking for a reading starts it at once; its result shows only after settle().
    fixture.harness.model().inference().resultsChanged();
    EXPECT_TRUE(results.isReading());
    fixture.settle();
    EXPECT_EQ(redraws, 1);
    ASSERT_EQ(results.transcript()->blocks().size(), 1u);
    // Both windows come from the same source with no speaker set, so their segments merge into one
    // block separated by a blank line.
    EXPECT_EQ(results.transcript()->blocks()[0].text, "Guten Morgen zusammen.\n\nBis morgen.");
    EXPECT_EQ(results.unfinished(), 0);
    // No section is open, yet the row stays because speaker assignment has not run; the badge
    // still reads pending.
    EXPECT_TRUE(results.showsUnfinishedWork());
    EXPECT_EQ(results.unfinishedText(), "Sprecherzuordnung noch ausstehend");
    EXPECT_EQ(results.statusPresentation().title, "Verarbeitung ausstehend");

    fixture.finishSpeakers();
    fixture.harness.model().inference().resultsChanged();
    fixture.settle();
    EXPECT_FALSE(results.showsUnfinishedWork());
    EXPECT_EQ(results.statusPresentation(), (StatusPresentation{"Abgeschlossen", "checkmark.circle.fill", Colour::green}));

    // The revision rises every two seconds while a worker runs: a reading that finds the same
    // text keeps the transcript as it is, so the pane keeps the reader's place and selection.
    const std::shared_ptr<const TranscriptPresentation> shown = results.transcript();
    fixture.harness.model().inference().resultsChanged();
    fixture.settle();
    EXPECT_EQ(results.transcript(), shown);
}

// Two reloads are asked for back to back, so the second is asked while the first reading runs, and
// then the pane is switched to the other meeting.
TEST(MeetingResults, ReadingsAskedForDuringAReadingRunOnceMoreAndOnlyForTheMeetingShown) {
    ResultsMeeting fixture;
    fixture.completeAll();
    const Uuid other = Uuid::random();
    // Seeds a second meeting with its own recorded, transcribed and completed chunks, so the pane
    // has something else to switch to.
    const auto chunks = fixture.seed.record(other, {AudioSource::meeting}, 10);
    fixture.seed.transcribe(other, chunks, [](const TranscriptionWindow& window) {
        return std::vector<TranscriptSegment>{
            {Uuid::random(), window.startSeconds(), window.startSeconds() + 1, window.source, std::nullopt, "Andere Runde."}};
    });
    fixture.seed.enter(SeededMeetings::entryOf(other, MeetingEntry::completed, chunks));
    MeetingResults& results = fixture.open();
    results.search().setSearchQuery("morgen");

    // A reading of the first meeting is under way when the pane is handed the other one.
    results.reload();
    results.reload();
    results.setMeeting(*fixture.harness.model().libraryState().meeting(other));
    // Switching meetings clears the search query and drops the old document at once, before any
    // reading settles.
    EXPECT_EQ(results.search().searchQuery(), "");
    EXPECT_EQ(results.document(), nullptr) << "nothing of the meeting shown before stays on screen";
    fixture.settle();
    ASSERT_TRUE(results.loaded());
    // After settling, only the other meeting's transcript is shown, not a late result for the
    // first one.
    EXPECT_EQ(results.transcript()->blocks().at(0).text, "Andere Runde.");
}

// One row of the badge table: a label for the trace, a step that changes the fixture before the
// pane opens, and the expected badge and row text.
struct BadgeCase {
    const char* situation;
    std::function<void(ResultsMeeting&)> prepare;
    StatusPresentation transcriptTab;
    const char* unfinished;  // the unfinished-work row, empty when absent
};

TEST(MeetingResults, TheBadgeAndTheUnfinishedRowFollowTheJobsTheAudioAndTheLibraryState) {
    const std::vector<BadgeCase> cases = {
        {"both windows pending", [](ResultsMeeting&) {}, {"Verarbeitung ausstehend", "clock", Colour::secondary},
         "2 Abschnitte noch offen"},
        {"one window running", [](ResultsMeeting& m) { m.claim(); },
         {"Wird verarbeitet", "arrow.triangle.2.circlepath", Colour::secondary, true}, "2 Abschnitte noch offen"},
        {"one failed while the other runs",
         [](ResultsMeeting& m) {
             // One window failed and the other claimed, so the badge asks for a check while the
             // other window still runs.
             m.fail();
             m.claim();
         },
         {"Verarbeitung prüfen", "exclamationmark.circle.fill", Colour::orange}, "2 Abschnitte noch offen"},
        {"audio removed while a window is pending",
         [](ResultsMeeting& m) {
             // Completes one window with no speech and then marks the audio as removed, so one
             // window can never run and the meeting is partly available.
             m.complete({});
             TranscriptStorage::saveJson(Json::object(), m.seed.folder(m.meeting) / AudioArchive::removedMarkerName);
         },
         {"Teilweise verfügbar", "exclamationmark.circle", Colour::orange}, "1 Abschnitte noch offen"},
        {"all done", [](ResultsMeeting& m) { m.completeAll(); },
         {"Abgeschlossen", "checkmark.circle.fill", Colour::green}, ""},
        {"all done without any speech",
         [](ResultsMeeting& m) {
             // Both windows finish with no segments and speakers are finished, so the meeting
             // counts as done even with nothing said.
             m.complete({});
             m.complete({});
             m.finishSpeakers();
         },
         {"Abgeschlossen", "checkmark.circle.fill", Colour::green}, ""},
        {"a transcript that cannot be assembled",
         [](ResultsMeeting& m) {
             m.completeAll();
             // A lone "{" leaves the edits file unreadable, so the transcript cannot be put
             // together although all work has finished.
             std::ofstream(m.seed.folder(m.meeting) / TranscriptEdits::fileName) << "{";
         },
         {"Verarbeitung prüfen", "exclamationmark.circle.fill", Colour::orange}, ""},
    };
    for (const BadgeCase& badge : cases) {
        SCOPED_TRACE(badge.situation);
        // Each case gets a fresh fixture, so no case's file changes leak into the next one.
        ResultsMeeting fixture;
        badge.prepare(fixture);
        MeetingResults& results = fixture.open();
        EXPECT_EQ(results.statusPresentation(), badge.transcriptTab);
        // A hidden row is mapped to "" so the hidden and shown cases compare the same way.
        EXPECT_EQ(results.showsUnfinishedWork() ? results.unfinishedText() : "", badge.unfinished);
    }

    // An interrupted recording keeps its own badge even when every window has completed.
    ResultsMeeting interrupted(MeetingEntry::interrupted);
    interrupted.completeAll();
    EXPECT_EQ(interrupted.open().statusPresentation(),
              (StatusPresentation{"Aufnahme unvollständig", "exclamationmark.circle", Colour::orange}));
}

TEST(MeetingResults, BeforeItsFirstReadingThePaneSaysItIsLoadingAndFinishedSilenceSaysNoSpeechWasFound) {
    ResultsMeeting fixture;
    fixture.complete({});
    fixture.complete({});
    fixture.finishSpeakers();
    RecorderViewModel& model = fixture.harness.make();
    // Made directly rather than through the fixture's open(), so the pane can be checked before
    // its first reading has run.
    fixture.results = MeetingResults::make(model, fixture.harness.main, fixture.clipboard,
                                           *model.libraryState().meeting(fixture.meeting), false);
    EXPECT_EQ(fixture.results->statusPresentation(),
              (StatusPresentation{"Wird geladen", "clock", Colour::secondary, true}));
    EXPECT_EQ(fixture.results->transcriptPlaceholder().title, "Noch kein Transkript");
    // Calling appear() is what starts the first reading here; until then the pane reports loading.
    fixture.results->appear();
    fixture.settle();
    EXPECT_EQ(fixture.results->transcriptPlaceholder().title, "Keine Sprache erkannt");
    EXPECT_FALSE(fixture.results->showsTranscriptCopy());
}

TEST(MeetingResults, TheSummaryTabsBadgeTellsWhetherTheSummaryIsCurrentForTranscriptAndInstructions) {
    TwoSpeakerMeeting fixture;
    fixture.saveCurrentSummary();
    MeetingResults& results = fixture.open(true);
    EXPECT_EQ(results.statusPresentation(), (StatusPresentation{"Abgeschlossen", "checkmark.circle.fill", Colour::green}));
    EXPECT_TRUE(results.showsSummaryCopy());
    EXPECT_EQ(results.search().allSummaryBullets().size(), 1u);

    const StatusPresentation outdated{"Nicht aktuell", "exclamationmark.circle", Colour::orange};
    // A hint that differs from the one the summary was made with makes the badge outdated and is
    // stored as the meeting's summary draft.
    results.setSummaryPrompt("Nur Aufgaben");
    EXPECT_EQ(results.statusPresentation(), outdated);
    EXPECT_EQ(fixture.harness.model().drafts().summaryDrafts().at(fixture.meeting), "Nur Aufgaben");
    // Blanks and newlines only count as an empty hint, which matches the summary's hint, so the
    // badge is current again.
    results.setSummaryPrompt("  \n");
    EXPECT_EQ(results.statusPresentation().title, "Abgeschlossen") << "the hint is compared trimmed";
    // 1501 characters is over the hint limit and counts as changed whatever the summary was made
    // with.
    results.setSummaryPrompt(std::string(1501, 'x'));
    EXPECT_EQ(results.statusPresentation(), outdated);

    // Made from another transcript: loaded without its evidence check, but neither copied nor searched.
    fixture.saveSummary("0000", {Uuid::random()});
    // Clearing the hint first leaves the mismatched transcript as the only reason the summary can
    // be outdated.
    results.setSummaryPrompt("");
    fixture.harness.model().inference().resultsChanged();
    fixture.settle();
    EXPECT_TRUE(results.loaded());
    EXPECT_TRUE(results.stale());
    EXPECT_EQ(results.statusPresentation(), outdated);
    EXPECT_FALSE(results.showsSummaryCopy());
    EXPECT_TRUE(results.search().allSummaryBullets().empty());

    // With the summary file gone, the next reading reports no summary at all instead of an
    // outdated one.
    std::filesystem::remove(fixture.seed.folder(fixture.meeting) / SummaryArtifact::fileName);
    fixture.harness.model().inference().resultsChanged();
    fixture.settle();
    EXPECT_EQ(results.statusPresentation(), (StatusPresentation{"Noch nicht erstellt", "clock", Colour::secondary}));
    EXPECT_FALSE(results.showsSummaryCopy());
}

TEST(MeetingResults, ASummaryFailingItsEvidenceCheckIsDroppedWhileTheRestOfTheReadingStays) {
    TwoSpeakerMeeting fixture;
    // The fingerprint matches the current transcript, so only the unknown evidence id can make
    // this summary fail.
    fixture.saveSummary(SummaryArtifact::fingerprint(
                            TranscriptStorage::load(fixture.meeting, fixture.seed.root, fixture.seed.database)),
                        {Uuid::random()});
    MeetingResults& results = fixture.open(true);

    EXPECT_FALSE(results.loaded());
    EXPECT_FALSE(results.artifact().has_value());
    EXPECT_EQ(results.loadError(), "Zusammenfassung enthält fehlende oder unbekannte Quellen.");
    EXPECT_EQ(results.errorNotice(), results.loadError());
    ASSERT_NE(results.document(), nullptr);
    // Although the summary is dropped, the document, the window stats and the recording clock from
    // the same reading are kept.
    EXPECT_EQ(results.stats(), (std::map<std::string, int>{{"completed", 1}}));
    EXPECT_TRUE(results.recordingClock().has_value());
    EXPECT_EQ(results.statusPresentation().title, "Verarbeitung prüfen");
}

TEST(MeetingResults, AFailedReadingKeepsTheLastTranscriptAndASuccessfulOneClearsOnlyTheTranscriptsCopyFeedback) {
    TwoSpeakerMeeting fixture;
    fixture.saveCurrentSummary();
    MeetingResults& results = fixture.open(true);
    // Copying, switching tabs and copying again shows that only the tab switch cleared the
    // summary's feedback.
    results.copying().copySummary();
    results.setSummary(false);
    EXPECT_EQ(results.copying().summaryCopyStatus(), "") << "switching tabs clears the summary's feedback";
    results.copying().copySummary();
    results.copying().copyTranscript();

    const std::filesystem::path edits = fixture.seed.folder(fixture.meeting) / TranscriptEdits::fileName;
    std::filesystem::rename(edits, edits.string() + ".saved");
    // Moves the real edits file aside and puts "[]" in its place, which this test expects the next
    // reading to fail on.
    std::ofstream(edits) << "[]";
    fixture.harness.model().inference().resultsChanged();
    fixture.settle();
    EXPECT_FALSE(results.loaded());
    EXPECT_TRUE(results.loadError().has_value());
    EXPECT_FALSE(results.artifact().has_value());
    ASSERT_NE(results.transcript(), nullptr);
    // The failed reading keeps the previous transcript and its copy feedback; only the summary
    // artifact is gone.
    EXPECT_EQ(names(results)[0], "Anna");
    EXPECT_EQ(results.copying().copyStatus(), "Kopiert");

    // Restoring the file lets the next reading succeed, which clears the transcript's copy status
    // but not the summary's.
    std::filesystem::rename(edits.string() + ".saved", edits);
    fixture.harness.model().inference().resultsChanged();
    fixture.settle();
    EXPECT_TRUE(results.loaded());
    EXPECT_FALSE(results.loadError().has_value());
    EXPECT_EQ(results.copying().copyStatus(), "");
    EXPECT_EQ(results.copying().summaryCopyStatus(), "Kopiert");
}

TEST(MeetingResults, TheSummaryCopyFeedbackLastsTwoSecondsFromTheLastCopy) {
    TwoSpeakerMeeting fixture;
    fixture.saveCurrentSummary();
    MeetingResults& results = fixture.open(true);
    ManualExecutor& main = fixture.harness.main;

    results.copying().copySummary();
    EXPECT_EQ(results.copying().summaryCopyStatus(), "Kopiert");
    ASSERT_TRUE(fixture.clipboard.content.has_value());
    EXPECT_NE(fixture.clipboard.content->find("\n\nZusammenfassung:\n\n"), std::string::npos);
    EXPECT_NE(fixture.clipboard.content->find("Budget wird geprüft."), std::string::npos);
    // The second copy at 1500 ms restarts the timer: at 3400 ms the text is 1900 ms old and still
    // shown, and 100 ms later it reaches 2000 ms and clears.
    main.advance(std::chrono::milliseconds(1'500));
    results.copying().copySummary();
    main.advance(std::chrono::milliseconds(1'900));
    EXPECT_EQ(results.copying().summaryCopyStatus(), "Kopiert");
    main.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(results.copying().summaryCopyStatus(), "");
}

TEST(MeetingResults, TheSearchCountsBlocksHoldingEveryWordInNameOrTextIgnoringCaseAndDiacritics) {
    TwoSpeakerMeeting fixture;
    MeetingResults& results = fixture.open();
    struct Case {
        const char* query;
        Blocks blocks;
        const char* count;
    };
    // Seeded blocks: 0 is Anna with "Frau Müller", 1 is Sprecher 1 with "MÜLLER", 2 is Anna with
    // the budget text. "muller" matches blocks 0 and 1 despite case and umlaut, "anna budget"
    // needs both words so only block 2 matches, and blank queries match everything.
    const std::vector<Case> cases = {
        {"", {0, 1, 2}, "3 Sprecherblöcke"},
        {"   ", {0, 1, 2}, "3 Sprecherblöcke"},
        {"muller", {0, 1}, "2 Sprecherblöcke"},
        {"MORGEN muller", {0, 1}, "2 Sprecherblöcke"},
        {"anna budget", {2}, "1 Sprecherblock"},
        {"<img", {2}, "1 Sprecherblock"},
        {" Quartal ", {}, "0 Sprecherblöcke"},
    };
    for (const Case& search : cases) {
        SCOPED_TRACE(search.query);
        results.search().setSearchQuery(search.query);
        EXPECT_EQ(results.search().filteredBlocks(), search.blocks);
        EXPECT_EQ(results.search().searchCountText(), search.count);
    }
    // The no-results text quotes the query with its blanks, although the blanks play no part in
    // matching.
    EXPECT_EQ(results.search().noSearchResultsText(),
              "Keine Treffer für „ Quartal “. Andere Stichwörter versuchen oder die Suche löschen.");
}

TEST(MeetingResults, TheSummarySearchCountsPointsAndTheHintComesFromTheDraftElseTheLastRequest) {
    TwoSpeakerMeeting fixture;
    fixture.saveCurrentSummary();
    // Stores an earlier summary request whose meeting hint is "Bitte kurz", which becomes the
    // pane's hint since no draft exists yet.
    TranscriptStorage::save(SummaryInstructions{"Grund", "Bitte kurz"},
                            SummaryInstructions::requestURL(fixture.meeting, fixture.seed.root));
    MeetingResults& results = fixture.open(true);
    EXPECT_EQ(results.summaryPrompt(), "Bitte kurz");
    EXPECT_EQ(fixture.harness.model().drafts().summaryDrafts().at(fixture.meeting), "Bitte kurz");

    results.search().setSearchQuery("erstens");
    // On the summary tab the count is of summary points, with the singular "Punkt" for one.
    EXPECT_EQ(results.search().searchCountText(), "1 Punkt");
    results.search().setSearchQuery("quartal");
    EXPECT_EQ(results.search().searchCountText(), "0 Punkte");

    // An empty draft still counts as a draft, so reloading the hint does not fall back to the
    // stored request.
    fixture.harness.model().drafts().setSummaryDraft(fixture.meeting, "");
    results.loadSummaryPrompt();
    EXPECT_EQ(results.summaryPrompt(), "") << "a draft, even an empty one, wins over the file";
}

TEST(MeetingResults, RetrySendsTheFailedWindowsBackOnlyWhenTheMeetingHasAudioAndNothingRuns) {
    ResultsMeeting fixture;
    fixture.fail();
    MeetingResults& results = fixture.open();
    // One window failed and one is pending before the retry; afterwards both are pending.
    EXPECT_EQ(results.stats(), (std::map<std::string, int>{{"failed", 1}, {"pending", 1}}));
    EXPECT_TRUE(results.canRetry());

    results.retry();
    fixture.settle();
    EXPECT_EQ(results.stats(), (std::map<std::string, int>{{"pending", 2}}));

    // Checked straight after writing the removed-audio marker, without a reload: with no audio,
    // retry is refused.
    TranscriptStorage::saveJson(Json::object(), fixture.seed.folder(fixture.meeting) / AudioArchive::removedMarkerName);
    EXPECT_FALSE(results.canRetry());
}

}  // namespace
}  // namespace test
}  // namespace varnelo
