// What a worker does at the end of its run with meetings whose speaker assignment was left
// unfinished by an earlier run.

#include "support/SpeechWorkerFolder.hpp"

#include "MeetingCore/AudioArchive.hpp"
#include "MeetingCore/DiarizationResult.hpp"
#include "MeetingCore/MeetingFolder.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "support/FileTree.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <tuple>

namespace varnelo::test {

namespace {

using Lines = std::vector<std::string>;
using Turns = std::vector<std::tuple<std::string, double, double>>;

// Builds the path from a plain folder name rather than a Uuid, so the same helper can reach the
// folder that is made by hand from the raw string further down.
std::filesystem::path diarizationFile(const SpeechWorkerFolder& folder, const std::string& meetingFolderName) {
    return folder.root / "Meetings" / meetingFolderName / DiarizationResult::fileName;
}

// Dereferences the optional without a check, so it may only be called for meetings whose
// assignment file was saved; every meeting read through it here has one.
DiarizationResult stored(const SpeechWorkerFolder& folder, const Uuid& meeting) {
    return *TranscriptStorage::readOptional<DiarizationResult>(diarizationFile(folder, meeting.text()));
}

// Keeps speaker, start and end in stored order and drops the audio source, so a comparison against
// Turns also checks the order of the turns.
Turns turnsOf(const DiarizationResult& result) {
    Turns turns;
    for (const SpeakerTurn& turn : result.turns) turns.emplace_back(turn.speakerID, turn.startSeconds, turn.endSeconds);
    return turns;
}

// A meeting whose earlier run stopped after its first window: its assignment says unfinished.
Uuid interruptedMeeting(SpeechWorkerFolder& folder, const std::string& id, const Uuid& generation) {
    // Records 20 s of microphone tone and 30 s of meeting tone, both starting at 0. It then
    // overwrites the assignment with one unfinished 0–5 s meeting turn under the given generation.
    // A correct re-diarization must replace that turn and the generation.
    const Uuid meeting = *Uuid::parse(id);
    folder.recordMeeting(meeting, {{AudioSource::microphone, tone(20), 0}, {AudioSource::meeting, tone(30), 0}},
                         std::nullopt, false);
    // The third constructor argument is the finished flag. The same constructor with true marks
    // the finished meeting below.
    TranscriptStorage::save(DiarizationResult(meeting, generation, false, {SpeakerTurn("0", 0, 5, AudioSource::meeting)}),
                            diarizationFile(folder, meeting.text()));
    return meeting;
}

TEST(DiarizationRecovery, RediarizesUnfinishedMeetingsAndGoesOnPastOneThatFails) {
    SpeechWorkerFolder folder;
    const Uuid earlier = Uuid::random();
    // All three unfinished meetings share the generation earlier, so the EXPECT_NE checks below
    // show that each one was rewritten by this run.
    const Uuid first = interruptedMeeting(folder, "11111111-1111-4111-8111-111111111111", earlier);
    const Uuid damaged = interruptedMeeting(folder, "22222222-2222-4222-8222-222222222222", earlier);
    const Uuid last = interruptedMeeting(folder, "33333333-3333-4333-8333-333333333333", earlier);
    // The second meeting-track chunk of the damaged meeting cannot be read.
    std::vector<std::filesystem::path> chunkFolders;
    // Collects the chunk folders first and rewrites them in a second loop, so no file is changed
    // while the directory is being iterated.
    for (const auto& entry : std::filesystem::directory_iterator(meetingFolder(folder.root, damaged))) {
        if (entry.path().extension() == ".chunk") chunkFolders.push_back(entry.path());
    }
    for (const auto& chunkFolder : chunkFolders) {
        const AudioChunk chunk = fromJsonText<AudioChunk>(fileContent(chunkFolder / "metadata.json"));
        // Sequence 1 of the meeting track is its second chunk. The partial result below ends its
        // meeting turn at 10 s, which is where that chunk starts.
        if (chunk.source != AudioSource::meeting || chunk.sequence != 1) continue;
        std::string audio = fileContent(chunkFolder / "audio.wav");
        // Overwrites the first 44 bytes, the size of a canonical PCM WAV header, so the header
        // cannot be read while the file length stays the same.
        std::fill(audio.begin(), audio.begin() + 44, 'x');
        std::ofstream(chunkFolder / "audio.wav", std::ios::binary | std::ios::trunc) << audio;
    }
    // Left alone: removed audio, a folder not named by the canonical id, a finished assignment.
    const Uuid removed = interruptedMeeting(folder, "44444444-4444-4444-8444-444444444444", earlier);
    // The marker's presence alone must exclude the meeting; its content is only an empty JSON
    // object.
    std::ofstream(meetingFolder(folder.root, removed) / AudioArchive::removedMarkerName) << "{}";
    const std::string lowerCase = "55555555-5555-4555-8555-55555555555a";
    // The directory is created by hand because no recording exists under this name. Only the saved
    // unfinished assignment with no turns is there.
    std::filesystem::create_directory(folder.root / "Meetings" / lowerCase);
    TranscriptStorage::save(DiarizationResult(*Uuid::parse(lowerCase), earlier, false, {}),
                            diarizationFile(folder, lowerCase));
    const Uuid finished = interruptedMeeting(folder, "66666666-6666-4666-8666-666666666666", earlier);
    // Replaces the unfinished assignment that interruptedMeeting saved with a finished one, so
    // only the flag separates it from the meetings that must be redone.
    TranscriptStorage::save(DiarizationResult(finished, earlier, true, {}), diarizationFile(folder, finished.text()));
    // Compares raw file bytes, so any rewrite of the three excluded assignments is caught, even
    // one with equal content.
    const auto untouched = [&] {
        return std::make_tuple(fileContent(diarizationFile(folder, removed.text())),
                               fileContent(diarizationFile(folder, lowerCase)),
                               fileContent(diarizationFile(folder, finished.text())));
    };
    const auto before = untouched();

    const WorkerRun worker = folder.run();

    EXPECT_EQ(worker.status, 0);
    // Only the damaged meeting produces a line. Recovering the other meetings prints nothing
    // between loading and finished, and the failure does not change the exit status.
    EXPECT_EQ(worker.lines,
              (Lines{"loading", "jobFailed: WAV-Datei ist beschädigt oder hat ein unerwartetes Format.", "finished"}));
    for (const Uuid& meeting : {first, last}) {
        const DiarizationResult result = stored(folder, meeting);
        EXPECT_TRUE(result.finished);
        EXPECT_NE(result.generation, earlier);
        // The old 0–5 s turn is gone. Each track is diarized over its full length: microphone 0–20
        // s as mic:0 and meeting 0–30 s as 0.
        EXPECT_EQ(turnsOf(result), (Turns{{"mic:0", 0, 20}, {"0", 0, 30}}));
    }
    // The failed meeting keeps what was fed before the damaged chunk, and counts as finished.
    const DiarizationResult partial = stored(folder, damaged);
    EXPECT_TRUE(partial.finished);
    EXPECT_NE(partial.generation, earlier);
    // The meeting track stops at 10 s, the end of its only readable chunk, while the microphone
    // track is complete.
    EXPECT_EQ(turnsOf(partial), (Turns{{"mic:0", 0, 20}, {"0", 0, 10}}));
    EXPECT_EQ(untouched(), before);

    // Nothing is left for the next run.
    EXPECT_EQ(folder.run().lines, (Lines{"loading", "finished"}));
    // The same generation after a second run shows that the partial result was not diarized again.
    EXPECT_EQ(stored(folder, damaged).generation, partial.generation);
}

}  // namespace

}  // namespace varnelo::test
