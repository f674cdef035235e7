// One run on a spoken meeting with the speech library's real engines: the published model files
// are stood in for by files that are no stand-in models, which selects the built-in recogniser
// and diarizer. Recognising the minute takes several seconds, longer than the three-second
// lease given here, so only the renewals keep the job.

#include "support/SpeechWorkerFolder.hpp"

#include "MeetingCore/TranscriptStorage.hpp"
#include "support/SpokenMeeting.hpp"

#include <gtest/gtest.h>

#include <map>

namespace varnelo::test {

namespace {

constexpr double timeTolerance = 0.3;

std::string voiceAt(const SpokenMeeting& meeting, double seconds) {
    for (const SpokenMeeting::TimedTurn& turn : meeting.turns()) {
        if (seconds >= turn.startSeconds && seconds <= turn.endSeconds) return turn.voice;
    }
    return "";
}

TEST(RealSpeech, TranscribesAndTellsTheTwoVoicesApartWhileTheHeartbeatHoldsTheLease) {
    SpeechWorkerFolder folder;
    folder.writeModelFiles({std::nullopt, "GGUF", "GGUF", "GGUF"});

    const SpokenMeeting spoken = SpokenMeeting::budgetMeeting(folder.folder.path());
    const Uuid meeting = Uuid::random();
    folder.recordMeeting(meeting, {{AudioSource::meeting, spoken.samples(), 0}});

    const WorkerRun worker =
        folder.run({{"VARNELO_WORKER_LEASE_SECONDS", "3"}, {"VARNELO_WORKER_HEARTBEAT_SECONDS", "0.5"}});
    ASSERT_EQ(worker.status, 0);
    ASSERT_EQ(worker.lines, (std::vector<std::string>{"loading", "transcribing", "diarizing", "saved", "finished"}));

    const TranscriptDocument document = TranscriptStorage::load(meeting, folder.root, folder.jobs);
    ASSERT_FALSE(document.diarizationPending());
    std::vector<TranscriptWord> heard;
    for (const std::string& stored : folder.jobs.completedResults(meeting)) {
        const SpeechResult result = fromJsonText<SpeechResult>(stored);
        heard.insert(heard.end(), result.words.begin(), result.words.end());
    }
    std::size_t found = 0;
    for (const SpokenMeeting::TimedWord& word : spoken.words()) {
        found += std::any_of(heard.begin(), heard.end(), [&](const TranscriptWord& candidate) {
            return candidate.text == word.text && std::abs(candidate.startSeconds - word.startSeconds) <= timeTolerance;
        });
    }
    EXPECT_GE(static_cast<double>(found), 0.7 * static_cast<double>(spoken.words().size()));

    // Each voice is one speaker of the meeting track, and the two are different speakers.
    std::map<std::string, std::map<std::string, int>> speakersOfVoice;
    for (const TranscriptSegment& segment : document.segments) {
        const std::string voice = voiceAt(spoken, (segment.startSeconds + segment.endSeconds) / 2);
        if (!voice.empty()) ++speakersOfVoice[voice][segment.speakerID.value_or("-")];
    }
    ASSERT_EQ(speakersOfVoice.size(), 2u);
    std::map<std::string, std::string> mainSpeaker;
    for (const auto& [voice, speakers] : speakersOfVoice) {
        int all = 0;
        std::pair<std::string, int> best;
        for (const auto& [speaker, count] : speakers) {
            all += count;
            if (count > best.second) best = {speaker, count};
        }
        EXPECT_GE(best.second * 10, all * 8) << voice;
        EXPECT_NE(best.first, "-") << voice;
        mainSpeaker[voice] = best.first;
    }
    EXPECT_NE(mainSpeaker["rms"], mainSpeaker["slt"]);
}

}  // namespace

}  // namespace varnelo::test
