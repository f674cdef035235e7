/*
 * Tests how MeetingExport renders one meeting as Markdown or plain text: a header with date,
 * participants, custom fields and notes, then optionally the transcript and the evidence summary.
 * A single ExportedMeeting fixture supplies a session entry, a diarized and corrected transcript
 * and a summary whose items cite transcript segments. The whole export is compared with golden
 * files, and each part is checked by itself. When a part is missing, empty or no longer matches
 * the transcript, the export prints a German notice in its place.
 */
#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/MeetingExport.hpp"

#include "support/MachineTimeZone.hpp"
#include "support/SourceTree.hpp"

#include <gtest/gtest.h>

#include <string>

namespace varnelo {
namespace {

using MeetingExport::Content;

// Fixed ids for the meeting, its custom fields and the diarization generation, so the fields and
// the speaker names always refer to the same values.
const Uuid meeting = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const Uuid kunde = *Uuid::parse("F1000000-0000-4000-8000-0000000000F1");
const Uuid projektnummer = *Uuid::parse("F2000000-0000-4000-8000-0000000000F2");
const Uuid ort = *Uuid::parse("F3000000-0000-4000-8000-0000000000F3");
const Uuid generation = *Uuid::parse("A0000000-0000-4000-8000-00000000000A");

// Reads a golden file from the source tree and returns its raw bytes as a string, so the
// comparison is byte for byte, line endings included.
std::string golden(const std::string& name) {
    const Bytes bytes =
        DurableFiles::readFile(test::sourceTreeFile("tests/MeetingCore/golden/" + name));
    return {bytes.begin(), bytes.end()};
}

// 2024-03-01 09:15 UTC: 10:15 in Berlin.
constexpr double kickoffUnixSeconds = 1'709'284'500;

// A meeting with details, notes, a corrected and diarized transcript and a current summary.
struct ExportedMeeting {
    // The metadata has a blank "Projektnummer" value and an "Ort" value with leading blanks, so
    // the rendered header shows how such values come out.
    ExportedMeeting() {
        entry.metadata = MeetingMetadata{{"Anna Schmidt", "Ben Müller"},
                                         {{kunde, "Kunde", "Acme GmbH"}, {projektnummer, "Projektnummer", "   "},
                                          {ort, "Ort", "  Berlin"}},
                                         std::nullopt};
        entry.notes = "Angebot bis Freitag.\nRückfragen an Ben.";

        // The greeting belongs to diarized speaker "0" and the question to speaker "1", while the
        // microphone segment has no speaker; the transcript tests depend on this.
        const TranscriptSegment greeting{Uuid::random(), 1, 3, AudioSource::meeting, "0",
                                         "Hallo zusammen,\n\nwillkommen zum Kickoff. "};
        const TranscriptSegment ownVoice{Uuid::random(), 4, 6, AudioSource::microphone, std::nullopt,
                                         "Danke. Ich übernehme das Angebot bis Freitag."};
        const TranscriptSegment question{Uuid::random(), 7, 9, AudioSource::meeting, "1",
                                         "Klären wir noch den Liefertermin?"};
        document.segments = {greeting, ownVoice, question};
        // The raw segments copy the corrected ones and then differ only in the first text, so
        // transcriptText can be seen choosing raw or corrected text.
        document.rawSegments = document.segments;
        document.rawSegments[0].text = "Hallo zusammen willkommen zum kick of";
        document.diarization = DiarizationResult(meeting, generation, true, {}, 1);
        // The name "Anna" is tied to the diarization's generation, so it replaces speaker "0";
        // speaker "1" has no name and prints as "Sprecher 1".
        document.edits.speakerNames = {{"0", "Anna"}};
        document.edits.speakerGeneration = generation;

        // Each summary item cites a segment id and quotes words found in that segment's corrected
        // text; the "unbacked" case below replaces a quote with words that appear nowhere.
        summary.overview = {{"Kickoff für das Angebot an Acme.", {greeting.id}, "willkommen zum Kickoff", {}, {}}};
        summary.tasks = {{"Angebot schicken.", {ownVoice.id}, "Ich übernehme das Angebot", "Ich", "Freitag"},
                         {"Liefertermin klären.", {question.id}, "den Liefertermin", {}, {}}};
        summary.openQuestions = {{"Wann wird geliefert?", {question.id}, "Liefertermin", {}, {}}};
    }

    // The fingerprint is taken from the current document, so any later change to the transcript no
    // longer matches the stored artifact.
    SummaryArtifact artifact() const { return {SummaryArtifact::fingerprint(document), summary, std::nullopt}; }

    std::string render(bool plain, Content content, const std::optional<TranscriptDocument>& transcript,
                       const std::optional<SummaryArtifact>& stored) const {
        return MeetingExport::render(entry, plain, transcript, stored, content, clock);
    }

    MeetingEntry entry{MeetingSession(meeting, "Kickoff Acme", "firefox-esr", std::nullopt, true)};
    TranscriptDocument document;
    EvidenceSummary summary;
    // The recording started at the kickoff instant in Berlin, so header dates come out as 10:15.
    RecordingClock clock{Date::fromUnixSeconds(kickoffUnixSeconds), "Europe/Berlin"};
};

}  // namespace

TEST(MeetingExport, MarkdownAndPlainTextOfAWholeMeetingEqualTheirGoldenFiles) {
    const ExportedMeeting exported;
    EXPECT_EQ(exported.render(false, Content::all, exported.document, exported.artifact()),
              golden("meeting-export.md"));
    EXPECT_EQ(exported.render(true, Content::all, exported.document, exported.artifact()),
              golden("meeting-export.txt"));
}

// Every case renders plain text. Each expected result is the header plus, for each requested part,
// either its text or the notice that replaces it. Content::all leaves out a summary that is
// missing but still names a transcript that is missing.
TEST(MeetingExport, MissingOrOutdatedPartsAreNamedInsteadOfPrinted) {
    const ExportedMeeting exported;
    const std::string header = MeetingExport::header(exported.entry, true, exported.clock);
    TranscriptDocument changed = exported.document;
    // Rewording one segment changes the document's fingerprint, so the stored summary no longer
    // matches the transcript.
    changed.segments[2].text = "Klären wir den Liefertermin?";
    Json laterVersion = exported.artifact().toJson();
    // A stored summary with version 2 still decodes but is rendered as outdated.
    laterVersion["version"] = 2;
    EvidenceSummary unbacked = exported.summary;
    unbacked.overview[0].quote = "steht nirgends";
    const std::string transcript = "\n\nTranskript:\n\n" + MeetingExport::transcriptText(exported.document, false);
    const std::string summary = "\n\nZusammenfassung:\n\n" + MeetingExport::summaryText(exported.summary, true);
    const std::string noTranscript = "\n\nTranskript:\n\nNoch nicht verfügbar. Es wurde keine Transkription erstellt.";
    const std::string outdated = "\n\nZusammenfassung:\n\nZusammenfassung veraltet oder ungültig. Bitte neu erstellen.";

    const struct {
        const char* name;
        Content content;
        std::optional<TranscriptDocument> transcript;
        std::optional<SummaryArtifact> stored;
        std::string expected;
    } cases[] = {
        {"everything", Content::all, exported.document, exported.artifact(), header + transcript + summary},
        {"only the transcript", Content::transcript, exported.document, exported.artifact(), header + transcript},
        {"only the summary", Content::summary, exported.document, exported.artifact(), header + summary},
        {"no transcript, everything", Content::all, std::nullopt, exported.artifact(), header + noTranscript},
        {"an empty transcript", Content::transcript, TranscriptDocument{}, std::nullopt, header + noTranscript},
        {"no summary, only the summary", Content::summary, exported.document, std::nullopt,
         header + "\n\nZusammenfassung:\n\nNoch keine Zusammenfassung vorhanden."},
        {"no summary, everything", Content::all, exported.document, std::nullopt, header + transcript},
        {"a changed transcript", Content::summary, changed, exported.artifact(), header + outdated},
        {"a later summary version", Content::summary, exported.document, decodeJson<SummaryArtifact>(laterVersion),
         header + outdated},
        {"a summary no longer backed", Content::summary, exported.document,
         SummaryArtifact(SummaryArtifact::fingerprint(exported.document), unbacked, std::nullopt), header + outdated},
    };
    // The case name is printed with any mismatch so the failing case can be found.
    for (const auto& testCase : cases) {
        EXPECT_EQ(exported.render(true, testCase.content, testCase.transcript, testCase.stored), testCase.expected)
            << testCase.name;
    }
}

// The machine's zone is set to Tokyo (UTC+9) and the entry is created one hour after the recording
// started. A valid recording clock gives 09:15 UTC in Berlin, which is 10:15. Without a clock the
// creation time of 10:15 UTC becomes 19:15 in Tokyo. With an unknown zone the recording start of
// 09:15 UTC becomes 18:15 in Tokyo.
TEST(MeetingExport, TheHeaderPrintsTheDateInTheRecordingsZoneOrTheMachinesAndLeavesOutBlankFields) {
    const test::MachineTimeZone tokyo("Asia/Tokyo");
    ExportedMeeting exported;
    exported.entry.createdAt = Date::fromUnixSeconds(kickoffUnixSeconds + 3600);
    const auto dateLine = [&](const std::optional<RecordingClock>& clock) {
        const std::string header = MeetingExport::header(exported.entry, true, clock);
        return header.substr(0, header.find('\n'));
    };
    EXPECT_EQ(dateLine(exported.clock), "Datum: 01.03.2024, 10:15");
    EXPECT_EQ(dateLine(std::nullopt), "Datum: 01.03.2024, 19:15") << "the entry's creation in the machine's zone";
    EXPECT_EQ(dateLine(RecordingClock{exported.clock.startedAt, "Mars/Olympus"}), "Datum: 01.03.2024, 18:15")
        << "the recording's start in the machine's zone";

    // With no metadata and empty notes, the Markdown header says "Nicht angegeben" and "Keine
    // Notizen gespeichert."; the date line ends in two spaces, which is Markdown's line break.
    exported.entry.metadata.reset();
    exported.entry.notes = "";
    EXPECT_EQ(MeetingExport::header(exported.entry, false, exported.clock),
              "**Datum:** 01.03.2024, 10:15  \n**Teilnehmer:** Nicht angegeben\n\n## Notizen\n\n"
              "Keine Notizen gespeichert.");
}

TEST(MeetingExport, TheMicrophonesOwnVoiceIsIchUntilTheMicrophoneIsDiarized) {
    ExportedMeeting exported;
    // Passing true prints the raw texts, so the first line shows the uncorrected greeting; the
    // microphone segment without a speaker is labelled "Ich".
    EXPECT_EQ(MeetingExport::transcriptText(exported.document, true),
              "Anna: Hallo zusammen willkommen zum kick of\n"
              "Ich: Danke. Ich übernehme das Angebot bis Freitag.\n"
              "Sprecher 1: Klären wir noch den Liefertermin?")
        << "the recognised texts";
    // Once the microphone needs diarization and the diarization version is set to 2, the
    // microphone segment is no longer "Ich" and prints as "Mikrofon · unklar".
    exported.document.requiresMicrophoneDiarization = true;
    exported.document.diarization->version = 2;
    EXPECT_EQ(MeetingExport::transcriptText(exported.document, false),
              "Anna: Hallo zusammen, willkommen zum Kickoff.\n"
              "Mikrofon · unklar: Danke. Ich übernehme das Angebot bis Freitag.\n"
              "Sprecher 1: Klären wir noch den Liefertermin?");
    // An empty document renders as an empty string, with no heading.
    EXPECT_EQ(MeetingExport::transcriptText(TranscriptDocument{}, false), "");
}

}  // namespace varnelo
