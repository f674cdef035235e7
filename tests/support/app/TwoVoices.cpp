/*
 * Makes a finished ten-second meeting with four recognised segments and splits them between two
 * speakers at 4.5 s. The segments are kept in `said` so summaries can cite them by id. `load`
 * reads the transcript through the core, and `saveSummary` fingerprints that load. Any change the
 * summary should count as its source must therefore be made before `saveSummary` is called.
 */
#include "support/app/TwoVoices.hpp"

#include "MeetingCore/DiarizationResult.hpp"
#include "MeetingCore/SummaryArtifact.hpp"
#include "MeetingCore/TranscriptEdits.hpp"
#include "MeetingCore/TranscriptStorage.hpp"

namespace varnelo::test {

TwoVoices::TwoVoices() : ResultsMeeting(MeetingEntry::completed, 10) {
    const auto line = [](double start, double end, const char* text) {
        return TranscriptSegment{Uuid::random(), start, end, AudioSource::meeting, std::nullopt, text};
    };
    said = {line(0.5, 2.0, "Guten Morgen zusammen"), line(2.5, 4.0, "Wir fangen mit dem Budget an"),
            line(5.0, 7.0, "Ich übernehme die Folien"), line(7.5, 9.5, "Bis Freitag ist das erledigt")};
    // One `complete` call: the only waiting window receives all four segments.
    complete(said);
    assignSpeakers(generation);
}

void TwoVoices::assignSpeakers(const Uuid& run) const {
    // The split at 4.5 s falls in the gap between the second segment (ends 4.0) and the third
    // (starts 5.0), so the first two segments go to "0" and the last two to "1".
    const std::vector<SpeakerTurn> turns{SpeakerTurn("0", 0, 4.5, AudioSource::meeting),
                                         SpeakerTurn("1", 4.5, 10, AudioSource::meeting)};
    // Called again with another `run`, it overwrites the same file with the same turns under a new
    // generation.
    TranscriptStorage::save(DiarizationResult(meeting, run, true, turns), folder() / DiarizationResult::fileName);
}

TranscriptDocument TwoVoices::load() const {
    return TranscriptStorage::load(meeting, seed.root, seed.database);
}

std::filesystem::path TwoVoices::editsFile() const {
    return folder() / TranscriptEdits::fileName;
}

void TwoVoices::saveSummary(std::optional<SummaryInstructions> instructions) const {
    EvidenceSummary made;
    // The first point cites its sources out of transcript order (said[1] before said[0]).
    made.overview = {{"Begrüßung und Budget", {said[1].id, said[0].id}, "Guten Morgen zusammen", {}, {}},
                     {"<b>Budget</b> &amp; %1 geprüft", {said[1].id}, "dem Budget", {}, {}}};
    // The first task has an owner ("Ich"), the second a due date ("Freitag"), the third neither.
    made.tasks = {{"Folien vorbereiten", {said[2].id}, "Ich übernehme die Folien", "Ich", {}},
                  {"Abschluss", {said[3].id}, "Bis Freitag ist das erledigt", {}, "Freitag"},
                  {"Budget klären", {said[1].id}, "Wir fangen mit dem Budget an", {}, {}}};
    made.openQuestions = {{"Wer prüft die Folien?", {said[2].id}, "übernehme die Folien", {}, {}}};
    // The fingerprint is taken from `load()` at the time of the call.
    TranscriptStorage::save(SummaryArtifact(SummaryArtifact::fingerprint(load()), made, std::move(instructions)),
                            folder() / SummaryArtifact::fileName);
}

}  // namespace varnelo::test
