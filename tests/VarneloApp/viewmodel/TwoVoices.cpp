/*
 * Seeds a finished meeting with ten seconds of meeting audio and answers its transcription with
 * four fixed segments. It then writes a diarization whose speaker boundary at 4.5 seconds falls
 * between the second segment, which ends at 4.0, and the third, which starts at 5.0, so each
 * speaker covers exactly two segments.
 */
#include "TwoVoices.hpp"

#include "MeetingCore/DiarizationResult.hpp"
#include "MeetingCore/TranscriptEdits.hpp"
#include "MeetingCore/TranscriptStorage.hpp"

namespace varnelo::test {

TwoVoices::TwoVoices(const RecorderHarness& harness) : seeded(harness) {
    const auto line = [](double start, double end, const char* text) {
        return TranscriptSegment{Uuid::random(), start, end, AudioSource::meeting, std::nullopt, text};
    };
    said = {line(0.5, 2.0, "Guten Morgen zusammen"), line(2.5, 4.0, "Wir fangen mit dem Budget an"),
            line(5.0, 7.0, "Ich übernehme die Folien"), line(7.5, 9.5, "Bis Freitag ist das erledigt")};
    chunks = seeded.record(meeting, {AudioSource::meeting}, 10);
    seeded.transcribe(meeting, chunks, [this](const TranscriptionWindow&) { return said; });
    assignSpeakers(generation);
}

void TwoVoices::assignSpeakers(const Uuid& run) const {
    const std::vector<SpeakerTurn> turns{SpeakerTurn("0", 0, 4.5, AudioSource::meeting),
                                         SpeakerTurn("1", 4.5, 10, AudioSource::meeting)};
    // Each call overwrites the same file in the meeting folder, so only the latest `run` stays on
    // disk.
    TranscriptStorage::save(DiarizationResult(meeting, run, true, turns), folder() / DiarizationResult::fileName);
}

void TwoVoices::enter() const {
    seeded.enter(SeededMeetings::entryOf(meeting, "completed", chunks));
}

TranscriptDocument TwoVoices::load() const {
    return TranscriptStorage::load(meeting, seeded.root, seeded.database);
}

std::filesystem::path TwoVoices::editsFile() const {
    return folder() / TranscriptEdits::fileName;
}

}  // namespace varnelo::test
