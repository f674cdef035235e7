/*
 * Sets up a finished one-minute meeting whose single window gets four segments. It then writes the
 * speaker turns, the user's edits and the recording clock straight into the meeting folder, as
 * files the results pane reads. Summaries are written only on request, either against a given
 * fingerprint or against the transcript as loaded at that moment.
 */
#include "support/app/TwoSpeakerMeeting.hpp"

#include "MeetingCore/DiarizationResult.hpp"
#include "MeetingCore/SummaryArtifact.hpp"
#include "MeetingCore/TranscriptEdits.hpp"
#include "MeetingCore/TranscriptStorage.hpp"

namespace varnelo::test {

TwoSpeakerMeeting::TwoSpeakerMeeting() : ResultsMeeting(MeetingEntry::completed, 60) {
    // The 60-second meeting has its one window taken by this single `complete`. The segment ids
    // are the fixed members, so the edits and summaries below can refer to them.
    complete({{greeting, 2, 4, AudioSource::meeting, std::nullopt, "Guten Morgen, Frau Müller."},
              {answer, 10, 12, AudioSource::meeting, std::nullopt, "Morgen! Hier ist MÜLLER."},
              {start, 20, 22, AudioSource::meeting, std::nullopt, "Dann fangen wir an."},
              {budget, 30, 32, AudioSource::meeting, std::nullopt, "Erstens das Budget."}});
    const std::filesystem::path folder = seed.folder(meeting);
    // The turns cover 0–8 s (greeting), 8–16 s (answer) and 16–40 s (start and budget), so speaker
    // "0" comes back over the last two segments.
    TranscriptStorage::save(DiarizationResult(meeting, generation, true,
                                              {{"0", 0, 8, AudioSource::meeting},
                                               {"1", 8, 16, AudioSource::meeting},
                                               {"0", 16, 40, AudioSource::meeting}}),
                            folder / DiarizationResult::fileName);
    TranscriptEdits edits;
    // The correction is keyed by the text of the segment's id.
    edits.correctedText[start.text()] = "Dann fangen wir an: <img src=x> &amp; %1.";
    edits.speakerNames = {{"0", "Anna"}};
    // The edits carry the same generation as the speaker assignment written above.
    edits.speakerGeneration = generation;
    TranscriptStorage::save(edits, folder / TranscriptEdits::fileName);
    TranscriptStorage::save(clock, folder / RecordingClock::fileName);
}

void TwoSpeakerMeeting::saveSummary(const std::string& fingerprint, std::vector<Uuid> sources,
                                    std::optional<SummaryInstructions> instructions) {
    EvidenceSummary summary;
    summary.overview = {{"Budget wird geprüft.", std::move(sources), "Erstens das Budget.", {}, {}}};
    TranscriptStorage::save(SummaryArtifact(fingerprint, summary, std::move(instructions)),
                            seed.folder(meeting) / SummaryArtifact::fileName);
}

void TwoSpeakerMeeting::saveCurrentSummary() {
    // The fingerprint is taken from the transcript loaded now, after the constructor has written
    // its files.
    saveSummary(SummaryArtifact::fingerprint(TranscriptStorage::load(meeting, seed.root, seed.database)), {budget});
}

}  // namespace varnelo::test
