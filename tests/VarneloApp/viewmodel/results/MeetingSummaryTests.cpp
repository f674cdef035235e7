/*
 * Tests the summary tab of the two-voice meeting: how stored summaries are listed, searched and
 * marked outdated, how speaker-name and correction sheets behave when saving is refused or fails,
 * how a request drives a scripted summary worker, what gates a request, and how a point's sources
 * turn into transcript passages. SummaryTab builds on the TwoVoices fixture; while being built it
 * writes a model catalog and sets the variable that points the app at it. A test optionally saves
 * a summary, then calls open(), which opens the results pane on the summary tab and builds the
 * MeetingSummary on it.
 */
#include "support/app/TwoVoices.hpp"

#include "MeetingCore/AudioArchive.hpp"
#include "MeetingCore/DiarizationResult.hpp"
#include "MeetingCore/ModelCatalog.hpp"
#include "MeetingCore/SummaryArtifact.hpp"
#include "MeetingCore/SummaryInstructions.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "support/app/FakeWorker.hpp"
#include "VarneloApp/viewmodel/results/EvidenceSources.hpp"
#include "VarneloApp/viewmodel/results/MeetingSummary.hpp"
#include "VarneloApp/viewmodel/results/TranscriptEditSave.hpp"
#include "support/ScopedEnvironmentVariable.hpp"
#include "support/TestModelCatalog.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace varnelo::test {
namespace {

using Body = MeetingSummary::Body;

// The summary tab of the two-voice meeting, on a view model whose processing controller finds
// the summary model and starts a scripted summary worker from the harness's worker folder.
struct SummaryTab : TwoVoices {
    // Makes the harness's worker folder exist; by then every member, including the catalog
    // variable, is already set.
    SummaryTab() { std::filesystem::create_directories(harness.workers); }

    // Opens the results pane and then builds the tab on the model and that pane; listed()
    // dereferences summary, so it needs this call first.
    MeetingSummary& open() {
        ResultsMeeting::open(true);
        summary.emplace(harness.model(), *results);
        return *summary;
    }

    // What the tab lists: headings, "Keine belegten Angaben.", and per point its text, the
    // owner's line and the source.
    std::vector<std::string> listed() const {
        std::vector<std::string> lines;
        for (const SummaryContent::Section& section : summary->sections()) {
            lines.push_back("# " + section.heading);
            // Only a section flagged as having nothing backed gets the "Keine belegten Angaben."
            // line; others list just their points.
            if (section.saysNothingBacked) lines.emplace_back(SummaryContent::nothingBacked);
            for (const SummaryContent::Point& point : section.points) {
                lines.push_back(point.text);
                // The owner line appears only when the point carries responsibility text; the
                // source line always does.
                if (point.responsibility) lines.push_back("  " + *point.responsibility);
                lines.push_back("  " + point.source);
            }
        }
        return lines;
    }

    bool runUntil(const std::function<bool()>& done) { return harness.runUntil(done); }

    // A small summary model and the catalog naming it, written before the catalog is in force.
    std::filesystem::path writeModels() {
        std::filesystem::create_directories(harness.models);
        // Writes a placeholder file under the name the catalog gives the summary model, so the
        // model is found where the catalog says.
        std::ofstream(harness.models / ModelCatalog::model(ModelCatalog::summaryID)->filename) << "gguf";
        const std::filesystem::path file = catalogFolder / "catalog.json";
        writeTestModelCatalog(file, harness.models);
        return file;
    }

    // Declared before catalogVariable because that member's initializer calls writeModels(), which
    // writes into this folder.
    TempDirectory catalogFolder;
    // Set for the fixture's lifetime, so every view model the harness makes reads the test
    // catalog.
    ScopedEnvironmentVariable catalogVariable{ModelCatalog::overrideVariable, writeModels().string()};
    std::optional<MeetingSummary> summary;
};

TEST(MeetingSummary, ASummaryShowsItsFourSectionsWithOwnersDatesAndSources) {
    SummaryTab tab;
    // Made with the default base prompt and an empty meeting hint, which matches the pane's empty
    // hint, so no notice is expected.
    tab.saveSummary(SummaryInstructions{std::string(SummaryInstructions::defaultBasePrompt), ""});
    MeetingSummary& summary = tab.open();

    EXPECT_EQ(summary.body(), Body::sections);
    EXPECT_EQ(summary.notice(), std::nullopt);
    EXPECT_EQ(summary.requestLabel(), "Neu zusammenfassen");
    EXPECT_EQ(tab.results->statusPresentation().title, "Abgeschlossen");
    // Markup-like text and %1 in a point are listed verbatim; owner lines combine person and date
    // with "·" and show "offen" where either is missing.
    EXPECT_EQ(tab.listed(), (std::vector<std::string>{
                                "# Kurzfassung",
                                "Begrüßung und Budget",
                                "  Quelle: „Guten Morgen zusammen“",
                                "<b>Budget</b> &amp; %1 geprüft",
                                "  Quelle: „dem Budget“",
                                "# Entscheidungen",
                                "Keine belegten Angaben.",
                                "# Aufgaben",
                                "Folien vorbereiten",
                                "  Ich · Termin: offen",
                                "  Quelle: „Ich übernehme die Folien“",
                                "Abschluss",
                                "  Verantwortlich: offen · Freitag",
                                "  Quelle: „Bis Freitag ist das erledigt“",
                                "Budget klären",
                                "  Verantwortlich: offen · Termin: offen",
                                "  Quelle: „Wir fangen mit dem Budget an“",
                                "# Offene Fragen",
                                "Wer prüft die Folien?",
                                "  Quelle: „übernehme die Folien“",
                            }));
}

TEST(MeetingSummary, TheSearchKeepsPointsMatchingTextOwnerDateOrQuoteAndLeavesOutSectionsWithout) {
    SummaryTab tab;
    tab.saveSummary();
    MeetingSummary& summary = tab.open();
    struct Case {
        std::string query;
        std::vector<std::string> listed;
    };
    const std::vector<Case> cases{
        // Only the quote holds "erledigt"; only the owner line holds "ich" in the first task.
        {"ERLEDIGT", {"# Aufgaben", "Abschluss", "  Verantwortlich: offen · Freitag", "  Quelle: „Bis Freitag ist das erledigt“"}},
        {"folien", {"# Aufgaben", "Folien vorbereiten", "  Ich · Termin: offen", "  Quelle: „Ich übernehme die Folien“",
                    "# Offene Fragen", "Wer prüft die Folien?", "  Quelle: „übernehme die Folien“"}},
        {"freitag abschluss", {"# Aufgaben", "Abschluss", "  Verantwortlich: offen · Freitag", "  Quelle: „Bis Freitag ist das erledigt“"}},
        {"Urlaub", {}},
    };
    for (const Case& search : cases) {
        SCOPED_TRACE(search.query);
        tab.results->search().setSearchQuery(search.query);
        EXPECT_EQ(tab.listed(), search.listed);
        // The no-results state holds exactly when the query leaves nothing to list.
        EXPECT_EQ(summary.showsNoSearchResults(), search.listed.empty());
    }
    // Blanks only: no search words, every section again, the empty one saying so.
    tab.results->search().setSearchQuery("   ");
    EXPECT_EQ(summary.sections().size(), 4u);
    EXPECT_TRUE(summary.sections()[1].saysNothingBacked);
    EXPECT_FALSE(summary.showsNoSearchResults());
}

TEST(MeetingSummary, AChangedHintOrTranscriptMakesTheSummaryOutdated) {
    SummaryTab tab;
    tab.saveSummary(SummaryInstructions{std::string(SummaryInstructions::defaultBasePrompt), "Nur Entscheidungen"});
    MeetingSummary& summary = tab.open();
    MeetingResults& results = *tab.results;
    // The pane starts with an empty hint although the summary was made with "Nur Entscheidungen".
    ASSERT_EQ(results.summaryPrompt(), "");

    // The hint differs from the one the summary was made with, and is then typed again with
    // other blanks around it; one over the limit always counts as changed.
    results.setSummaryPrompt("Nur Entscheidungen");
    // Once typed, the hint equals the one the summary was made with, so no notice shows.
    EXPECT_EQ(summary.notice(), std::nullopt);
    results.setSummaryPrompt("Auch Aufgaben");
    EXPECT_EQ(summary.notice(), std::optional<std::string>(SummaryContent::instructionsChanged));
    EXPECT_EQ(summary.body(), Body::sections);
    EXPECT_EQ(results.statusPresentation().title, "Nicht aktuell");
    // Surrounding blanks and the newline are trimmed before comparing, so this counts as the same
    // hint.
    results.setSummaryPrompt("  Nur Entscheidungen\n");
    EXPECT_EQ(summary.notice(), std::nullopt);
    results.setSummaryPrompt(std::string(1501, 'x'));
    EXPECT_EQ(summary.notice(), std::optional<std::string>(SummaryContent::instructionsChanged));
    // Restored so that only the transcript change below can make the summary outdated.
    results.setSummaryPrompt("Nur Entscheidungen");

    // A corrected block changes the transcript the summary was made from: the transcript
    // notice alone, no sections, nothing to count.
    const std::string before = SummaryArtifact::fingerprint(*results.document());
    // Corrects segment 0's text through a correction form on block 0; the save lands in the
    // document after settle().
    TranscriptCorrectionForm form(results.transcript()->blocks()[0], *results.document());
    form.setText(tab.said[0].id, "Guten Morgen allerseits");
    results.edits().saveCorrections(form);
    tab.settle();
    EXPECT_NE(SummaryArtifact::fingerprint(*results.document()), before);
    EXPECT_EQ(results.document()->segments[0].text, "Guten Morgen allerseits");
    EXPECT_TRUE(results.stale());
    EXPECT_EQ(summary.notice(), std::optional<std::string>(SummaryContent::transcriptChanged));
    EXPECT_EQ(summary.body(), Body::outdated);
    // An outdated body lists no sections, so the search finds nothing, yet there is also no
    // no-results message, since nothing could be searched.
    EXPECT_TRUE(summary.sections().empty());
    results.search().setSearchQuery("Budget");
    EXPECT_EQ(results.search().searchCount(), 0);
    EXPECT_FALSE(summary.showsNoSearchResults());
}

TEST(MeetingSummary, SpeakerNamesChangeTheTranscriptAndItsFingerprint) {
    SummaryTab tab;
    tab.saveSummary();
    tab.open();
    MeetingResults& results = *tab.results;
    const std::string before = SummaryArtifact::fingerprint(*results.document());
    // Opens the names sheet, which a successful save closes again.
    results.edits().setShowSpeakers(true);

    SpeakerNamesForm form(*results.document());
    // Renaming speaker "1" changes both the displayed name and the transcript fingerprint, so the
    // summary becomes stale.
    form.setName("1", "Carla");
    results.edits().saveSpeakerNames(form);
    EXPECT_FALSE(results.edits().showSpeakers());
    tab.settle();
    EXPECT_EQ(results.transcript()->speakerName(1), "Carla");
    EXPECT_NE(SummaryArtifact::fingerprint(*results.document()), before);
    EXPECT_TRUE(results.stale());
}

TEST(MeetingSummary, NamesOfASheetOpenedBeforeTheSpeakersWereAssignedAgainAreRefused) {
    SummaryTab tab;
    tab.open();
    MeetingResults& results = *tab.results;
    results.edits().setShowSpeakers(true);
    // Both forms are built from the document before the speakers are assigned again, which is what
    // makes them out of date.
    SpeakerNamesForm names(*results.document());
    TranscriptCorrectionForm correction(results.transcript()->blocks()[1], *results.document());
    // The speaker worker assigns the voices anew and the pane reloads under the open sheets.
    tab.assignSpeakers(Uuid::random());
    tab.harness.model().inference().resultsChanged();
    tab.settle();

    names.setName("0", "Anna");
    results.edits().saveSpeakerNames(names);
    // The refused names leave the sheet open with a refusal, write no edits file and raise no load
    // error.
    EXPECT_TRUE(results.edits().showSpeakers());
    EXPECT_EQ(names.refusal(), std::optional<std::string>(TranscriptEditSave::namesRefused));
    EXPECT_FALSE(std::filesystem::exists(tab.editsFile()));
    EXPECT_EQ(results.loadError(), std::nullopt);

    correction.setText(tab.said[2].id, "Ich übernehme alle Folien");
    correction.setName("Bernd");
    results.edits().setEditing(correction.block());
    // The correction's text is saved but its name change is not kept: the editor stays open with a
    // notice and speaker 1 keeps its old name.
    results.edits().saveCorrections(correction);
    tab.settle();
    EXPECT_TRUE(results.edits().editing().has_value());
    EXPECT_EQ(correction.notice(), std::optional<std::string>(TranscriptEditSave::nameNotKept));
    EXPECT_EQ(results.document()->segments[2].text, "Ich übernehme alle Folien");
    EXPECT_EQ(results.transcript()->speakerName(1), "Sprecher 1");
}

TEST(MeetingSummary, ASaveThatCannotBeWrittenShowsWhyAndKeepsTheSheetOpen) {
    SummaryTab tab;
    tab.open();
    MeetingResults& results = *tab.results;
    results.edits().setShowSpeakers(true);
    SpeakerNamesForm names(*results.document());
    names.setName("0", "Anna");
    // A folder where the file goes cannot be replaced by it.
    std::filesystem::create_directories(tab.editsFile() / "blocked");
    results.edits().saveSpeakerNames(names);
    // The failed write keeps the sheet open and shows its reason as the pane's load error and
    // error notice.
    EXPECT_TRUE(results.edits().showSpeakers());
    ASSERT_TRUE(results.loadError().has_value());
    EXPECT_NE(*results.loadError(), "");
    EXPECT_EQ(results.errorNotice(), results.loadError());
}

TEST(MeetingSummary, ARequestStartsTheSummaryWorkerAndThePaneFollowsItsStatesAndErrors) {
    SummaryTab tab;
    // Two scripted runs: the first prints loading and summarizing lines, waits until released,
    // prints a finished line and exits 0; the second prints a failed line with its message and
    // exits 1.
    const FakeWorker brevalor(tab.harness.workers, std::string(InferenceController::summaryWorkerName),
                              {{{FakeWorker::summaryLine("loadingSummary"), FakeWorker::summaryLine("summarizing")},
                                FakeWorker::End::exit, 0, true, {FakeWorker::summaryLine("summaryFinished")}},
                               {{FakeWorker::summaryLine("failed", "Das Zusammenfassungsmodell ist abgestürzt.")},
                                FakeWorker::End::exit, 1}});
    MeetingSummary& summary = tab.open();
    MeetingResults& results = *tab.results;
    const InferenceController& inference = tab.harness.model().inference();

    // Before any summary: a placeholder body, the first-time request label, hint editing and
    // requesting allowed, and the badge says not yet created.
    EXPECT_EQ(summary.body(), Body::placeholder);
    EXPECT_EQ(summary.requestLabel(), "Zusammenfassen");
    EXPECT_TRUE(summary.canEditHint());
    EXPECT_TRUE(summary.canRequest());
    EXPECT_EQ(results.statusPresentation().title, "Noch nicht erstellt");

    // Requesting writes the trimmed hint into the request file while the pane keeps the text
    // exactly as typed.
    results.setSummaryPrompt("  Nur Entscheidungen ");
    summary.request();
    // Waits until the worker runs and has read its input to the end.
    ASSERT_TRUE(tab.runUntil([&] { return inference.isRunning() && brevalor.inputEnded(0); }));
    // The worker's last argument is the meeting id.
    EXPECT_EQ(brevalor.arguments(0).back(), tab.meeting.text());
    EXPECT_EQ(SummaryInstructions::loadRequest(tab.meeting, tab.harness.dataFolder())->meetingPrompt,
              "Nur Entscheidungen");
    EXPECT_EQ(results.summaryPrompt(), "  Nur Entscheidungen ");
    // While the worker runs, neither the hint nor a new request is allowed, and the badge spins.
    EXPECT_FALSE(summary.canEditHint());
    EXPECT_FALSE(summary.canRequest());
    EXPECT_EQ(results.statusPresentation().title, "Wird erstellt");
    EXPECT_TRUE(results.statusPresentation().spinning);

    // The worker writes the summary and ends; the pane reloads at the new revision.
    tab.saveSummary(SummaryInstructions{std::string(SummaryInstructions::defaultBasePrompt), "Nur Entscheidungen"});
    brevalor.release(0);
    ASSERT_TRUE(tab.runUntil([&] { return !inference.isRunning() && !results.isReading(); }));
    EXPECT_EQ(summary.body(), Body::sections);
    EXPECT_EQ(summary.requestLabel(), "Neu zusammenfassen");
    EXPECT_EQ(summary.notice(), std::nullopt);
    EXPECT_EQ(results.statusPresentation().title, "Abgeschlossen");
    EXPECT_TRUE(summary.canEditHint());
    EXPECT_TRUE(summary.canRequest());

    // A failing run: its message shows as the pane's error notice, the summary stays.
    summary.request();
    // Waits for the second start to finish and for the pane's reading to end.
    ASSERT_TRUE(tab.runUntil([&] { return brevalor.starts() == 2 && !inference.isRunning() && !results.isReading(); }));
    EXPECT_EQ(results.errorNotice(), std::optional<std::string>("Das Zusammenfassungsmodell ist abgestürzt."));
    // The failed run leaves the summary from the first run in place.
    EXPECT_EQ(summary.body(), Body::sections);
}

TEST(MeetingSummary, TheRequestWaitsForFinishedWorkAFittingHintAndText) {
    SummaryTab tab;
    MeetingSummary& summary = tab.open();
    MeetingResults& results = *tab.results;

    results.setSummaryPrompt(std::string(1500, 'a'));
    // The counter shows the limit with a German thousands separator, and exactly 1500 characters
    // is still allowed.
    EXPECT_EQ(summary.hintCounter(), "1500 / 1.500 Zeichen");
    EXPECT_FALSE(summary.hintTooLong());
    EXPECT_TRUE(summary.canRequest());
    // 1501 user-perceived characters, the last one written with a combining mark.
    results.setSummaryPrompt(std::string(1500, 'a') + "e\u0301");
    EXPECT_EQ(summary.hintCounter(), "1501 / 1.500 Zeichen");
    EXPECT_TRUE(summary.hintTooLong());
    EXPECT_FALSE(summary.canRequest());
    results.setSummaryPrompt("");
    EXPECT_EQ(summary.hintCounter(), "0 / 1.500 Zeichen");

    // The speaker assignment still open: no summary yet, unless the audio is gone for good.
    TranscriptStorage::save(DiarizationResult(tab.meeting, Uuid::random(), false, {}),
                            tab.folder() / DiarizationResult::fileName);
    results.reload();
    tab.settle();
    ASSERT_TRUE(results.diarizationPending());
    EXPECT_FALSE(summary.canRequest());
    // Checked without a reload: once the audio is marked removed, pending speakers no longer block
    // the request.
    TranscriptStorage::save(Json::object(), tab.folder() / std::string(AudioArchive::removedMarkerName));
    EXPECT_TRUE(summary.canRequest());
}

TEST(MeetingSummary, ASourceOpensItsCitedSegmentsInTranscriptOrderEveryTime) {
    SummaryTab tab;
    tab.saveSummary();
    MeetingSummary& summary = tab.open();
    MeetingResults& results = *tab.results;
    const SummaryContent::Point point = summary.sections()[0].points[0];

    // Showing the sources, clearing the selection and showing them again yields a new selection id
    // with the same segment ids, so the same point opens again each time.
    summary.showSources(point);
    ASSERT_TRUE(results.evidence().has_value());
    const EvidenceSelection first = *results.evidence();
    results.setEvidence(std::nullopt);
    summary.showSources(point);
    EXPECT_NE(results.evidence()->id, first.id);
    EXPECT_EQ(results.evidence()->ids, first.ids);

    // Captions use elapsed timestamps from the pane.
    const auto timestamp = [&](double seconds) { return results.timestamp(seconds, TranscriptTimestampMode::elapsed); };
    const auto passages = [&](const std::vector<Uuid>& ids) {
        std::vector<std::string> lines;
        for (const EvidenceSources::Passage& passage : EvidenceSources::passages(results.document().get(), ids, timestamp)) {
            lines.push_back(passage.caption + " | " + passage.text);
        }
        return lines;
    };
    // Cited later segment first: listed in transcript order.
    EXPECT_EQ(passages(first.ids), (std::vector<std::string>{"00:00:00 · Sprecher 0 | Guten Morgen zusammen",
                                                             "00:00:02 · Sprecher 0 | Wir fangen mit dem Budget an"}));
    // Repeated and unknown ids are listed once or not at all; no transcript, no passages.
    EXPECT_EQ(passages({tab.said[3].id, Uuid::random(), tab.said[3].id}),
              (std::vector<std::string>{"00:00:07 · Sprecher 1 | Bis Freitag ist das erledigt"}));
    // Without a document there is nothing to look the ids up in, so no passages come back.
    EXPECT_TRUE(EvidenceSources::passages(nullptr, first.ids, timestamp).empty());
}

}  // namespace
}  // namespace varnelo::test
