/*
 * Tests the recorder view model's meeting export. The model asks the harness dialogs for a path,
 * writes Markdown or plain text from what the user sees, and reports failures through its error
 * message. A fixture stores one meeting across the library, the job database and the meeting
 * folder, so the export must join all of them. The written files are compared with the core's
 * golden export files. Each export is awaited through the Done callback handed to exportMeeting.
 */
#include "support/app/AwaitDone.hpp"
#include "support/app/RecorderHarness.hpp"
#include "support/app/SeededMeetings.hpp"

#include "MeetingCore/DiarizationResult.hpp"
#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/MeetingLibrary.hpp"
#include "MeetingCore/RecordingClock.hpp"
#include "MeetingCore/SummaryArtifact.hpp"
#include "MeetingCore/TranscriptEdits.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "support/FileTree.hpp"
#include "support/SourceTree.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace varnelo::test {
namespace {

using MeetingExport::Content;

// Reads a golden file from the source tree by name, so the app's export must match the core's
// expected output exactly.
std::string golden(const std::string& name) {
    return fileContent(sourceTreeFile("tests/MeetingCore/golden/" + name));
}

// The meeting of the core's export golden files, stored the way the app and the workers store
// it: details and custom fields in the library (the notes only as an unsaved draft), speech
// results in the job database, speakers, names and a correction in the meeting folder, a
// current summary and the recording clock beside them.
struct KickoffMeeting {
    KickoffMeeting() {
        // Recognised before the microphone's speakers were told apart: its voice is "Ich".
        seed.resultVersion = 1;
        const auto chunks = seed.record(meeting, {AudioSource::microphone, AudioSource::meeting}, 10);
        // The transcription callback answers each window by its source. The microphone window
        // yields the own-voice segment, and the meeting window yields the greeting and the
        // question, each with start and end times.
        seed.transcribe(meeting, chunks, [&](const TranscriptionWindow& window) {
            if (window.source == AudioSource::microphone) {
                return std::vector<TranscriptSegment>{
                    {ownVoice, 4, 6, AudioSource::microphone, std::nullopt, "Danke. Ich übernehme das Angebot bis Freitag."}};
            }
            return std::vector<TranscriptSegment>{
                {greeting, 1, 3, AudioSource::meeting, std::nullopt, "Hallo zusammen willkommen zum kick of"},
                {question, 7, 9, AudioSource::meeting, std::nullopt, "Klären wir noch den Liefertermin?"}};
        });
        const std::filesystem::path folder = seed.folder(meeting);
        // Labels "0" and "1" cover the greeting and question spans of the meeting track under the
        // same generation that the edits below carry, so the speaker name set there applies to
        // them.
        TranscriptStorage::save(DiarizationResult(meeting, generation, true,
                                                  {{"0", 1, 3, AudioSource::meeting}, {"1", 7, 9, AudioSource::meeting}}, 1),
                                folder / DiarizationResult::fileName);
        TranscriptEdits edits;
        // The correction is keyed by the greeting segment's id text, and it replaces that
        // segment's recognised text.
        edits.correctedText[greeting.text()] = "Hallo zusammen,\n\nwillkommen zum Kickoff. ";
        // Only label "0" gets a display name; label "1" stays unnamed.
        edits.speakerNames = {{"0", "Anna"}};
        edits.speakerGeneration = generation;
        TranscriptStorage::save(edits, folder / TranscriptEdits::fileName);

        EvidenceSummary summary;
        summary.overview = {{"Kickoff für das Angebot an Acme.", {greeting}, "willkommen zum Kickoff", {}, {}}};
        summary.tasks = {{"Angebot schicken.", {ownVoice}, "Ich übernehme das Angebot", "Ich", "Freitag"},
                         {"Liefertermin klären.", {question}, "den Liefertermin", {}, {}}};
        summary.openQuestions = {{"Wann wird geliefert?", {question}, "Liefertermin", {}, {}}};
        // The fingerprint is taken from the transcript as it loads now, so the saved summary
        // matches this transcript.
        const auto document = TranscriptStorage::load(meeting, seed.root, seed.database);
        TranscriptStorage::save(SummaryArtifact(SummaryArtifact::fingerprint(document), summary, std::nullopt),
                                folder / SummaryArtifact::fileName);
        // A fixed start time and time zone, so the exported times do not depend on when the test
        // runs.
        TranscriptStorage::save(RecordingClock{Date::fromUnixSeconds(1'709'284'500), "Europe/Berlin"},
                                folder / RecordingClock::fileName);

        harness.seedLibrary([](LibrarySnapshot& snapshot) {
            // The library holds the three custom field definitions. The entry below fills them,
            // with one value that is only spaces and one that has leading spaces.
            snapshot.customFields = {{kunde, "Kunde"}, {projektnummer, "Projektnummer"}, {ort, "Ort"}};
        });
        MeetingEntry entry = SeededMeetings::entryOf(meeting, MeetingEntry::completed, chunks);
        entry.title = "Kickoff Acme";
        entry.metadata = MeetingMetadata{{"Anna Schmidt", "Ben Müller"},
                                         {{kunde, "Kunde", "Acme GmbH"}, {projektnummer, "Projektnummer", "   "},
                                          {ort, "Ort", "  Berlin"}},
                                         std::nullopt};
        seed.enter(entry);
    }

    // Returns the awaited result of exportMeeting. True only means that the done callback came,
    // not that a file was written, as the cancel and failure tests show.
    bool exportAs(bool plain, Content content = Content::all) {
        return awaitDone(harness, [&](RecorderViewModel::Done done) {
            harness.model().exportMeeting(meeting, plain, content, std::move(done));
        });
    }

    // Fixed ids rather than random ones, so the library's definitions and the entry's values name
    // the same fields on every run.
    static inline const Uuid kunde = *Uuid::parse("F1000000-0000-4000-8000-0000000000F1");
    static inline const Uuid projektnummer = *Uuid::parse("F2000000-0000-4000-8000-0000000000F2");
    static inline const Uuid ort = *Uuid::parse("F3000000-0000-4000-8000-0000000000F3");

    RecorderHarness harness;
    SeededMeetings seed{harness};
    Uuid meeting = Uuid::random();
    Uuid generation = Uuid::random(), greeting = Uuid::random(), ownVoice = Uuid::random(), question = Uuid::random();
    // The folder for exported files; each test creates it before exporting.
    std::filesystem::path exports = harness.temp / "Dokumente";
};

TEST(MeetingExportAction, WritesWhatTheUserSeesAsMarkdownOrPlainTextWhereTheDialogSays) {
    KickoffMeeting fixture;
    auto& model = fixture.harness.make();
    // The notes exist only as a draft; the last check shows that the export leaves the stored
    // notes empty.
    model.drafts().setNoteDraft(fixture.meeting, "Angebot bis Freitag.\nRückfragen an Ben.");
    std::filesystem::create_directories(fixture.exports);

    for (const bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "plain text" : "Markdown");
        const auto file = fixture.exports / (plain ? "kickoff.txt" : "kickoff.md");
        // The fake dialog answers with this path, so the file lands where the dialog says.
        fixture.harness.dialogs.exportPath = file;
        ASSERT_TRUE(fixture.exportAs(plain));
        EXPECT_EQ(fileContent(file), golden(plain ? "meeting-export.txt" : "meeting-export.md"));
        // The suggested name is the meeting title plus the extension of the chosen format.
        EXPECT_EQ(fixture.harness.dialogs.exportQuestions.back().suggestedName,
                  plain ? "Kickoff Acme.txt" : "Kickoff Acme.md");
        EXPECT_EQ(fixture.harness.dialogs.exportQuestions.back().plain, plain);
    }
    EXPECT_EQ(model.errorMessage(), std::nullopt);
    // Exporting saves nothing.
    EXPECT_EQ(model.libraryState().meeting(fixture.meeting)->notes, "");
}

TEST(MeetingExportAction, ACancelledDialogWritesNothingAndSlashesLeaveTheSuggestedName) {
    KickoffMeeting fixture;
    auto& model = fixture.harness.make();
    // A title with a slash; the suggested names below show it replaced by a hyphen.
    ASSERT_TRUE(fixture.harness.edit(fixture.meeting, [](MeetingEntry& entry) { entry.title = "Q3/Q4 Planung"; }));
    std::filesystem::create_directories(fixture.exports);
    // With no path, the fake dialog answers as if the user had cancelled it.
    fixture.harness.dialogs.exportPath = std::nullopt;

    ASSERT_TRUE(fixture.exportAs(false));
    // A second cancelled export, plain and summary only, still asks the dialog, which records a
    // second suggested name.
    ASSERT_TRUE(fixture.exportAs(true, Content::summary));

    ASSERT_EQ(fixture.harness.dialogs.exportQuestions.size(), 2u);
    EXPECT_EQ(fixture.harness.dialogs.exportQuestions[0].suggestedName, "Q3-Q4 Planung.md");
    EXPECT_EQ(fixture.harness.dialogs.exportQuestions[1].suggestedName, "Q3-Q4 Planung.txt");
    // Nothing was written into the export folder.
    EXPECT_TRUE(entryNames(fixture.exports).empty());
    EXPECT_EQ(model.errorMessage(), std::nullopt);
}

TEST(MeetingExportAction, AResultThatCannotBeReadStopsTheExportAndKeepsTheOldFile) {
    KickoffMeeting fixture;
    auto& model = fixture.harness.make();
    std::filesystem::create_directories(fixture.exports);
    const auto file = fixture.exports / "kickoff.md";
    // An older file at the target path, which the failing export must leave as it is.
    std::ofstream(file) << "frühere Fassung";
    // A summary artifact that cannot be parsed makes reading the meeting fail during the export.
    std::ofstream(fixture.seed.folder(fixture.meeting) / SummaryArtifact::fileName) << "{kaputt";
    fixture.harness.dialogs.exportPath = file;

    ASSERT_TRUE(fixture.exportAs(false));

    ASSERT_TRUE(model.errorMessage());
    EXPECT_TRUE(model.errorMessage()->starts_with("Export fehlgeschlagen: ")) << *model.errorMessage();
    EXPECT_EQ(fileContent(file), "frühere Fassung");
    // Only the old file remains; no partial or temporary file is left beside it.
    EXPECT_EQ(entryNames(fixture.exports), std::vector<std::string>{"kickoff.md"});
}

}  // namespace
}  // namespace varnelo::test
