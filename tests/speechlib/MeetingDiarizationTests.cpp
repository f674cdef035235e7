// The built-in diarization on a real two-voice meeting spoken by flite at test time.

#include "WorkerRecords.hpp"

#include "support/SpokenMeeting.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <limits>
#include <set>

namespace varnelo::test {

namespace {

// Seconds by which a reported interval's start or end may lie from the spoken turn's boundary and
// still count as correct.
constexpr double edgeTolerance = 0.3;
// Samples per push when feeding like the worker: 2560 samples at 16000 Hz is 0.16 s of audio per
// call.
constexpr std::size_t workerPush = 2560;

// The meeting is spoken once for the whole suite and shared by every test, because only
// SetUpTestSuite fills the static members that audio() and meeting_->turns() read.
class MeetingDiarization : public ::testing::Test {
protected:
    // The folder comes first because both the meeting and the model file are written into it; the
    // model file holds only the four bytes "GGUF".
    static void SetUpTestSuite() {
        folder_ = std::make_unique<TempDirectory>();
        meeting_ = std::make_unique<SpokenMeeting>(SpokenMeeting::budgetMeeting(folder_->path()));
        // Not a stand-in file, as the published model would be: the built-in engine runs.
        model_ = folder_->path() / "Nemotron-3-Diarization.q8_0.gguf";
        std::ofstream(model_, std::ios::binary) << "GGUF";
    }
    // Releases the meeting before the folder it was written into, the reverse of the order of
    // creation.
    static void TearDownTestSuite() {
        meeting_.reset();
        folder_.reset();
    }

    static const std::vector<float>& audio() { return meeting_->samples(); }

    // Feeds `samples` in pieces whose sizes `piece` gives (by piece number) and finishes.
    static std::vector<nemo_speech_diar_segment> diarize(nemo_speech_diar* diarizer, std::span<const float> samples,
                                                         const std::function<std::size_t(std::size_t)>& piece) {
        // The piece function is asked once per push with a running number, and the last push is
        // clipped to what remains, e.g. 40000 samples in pieces of 16000 go in as 16000, 16000 and
        // 8000. EXPECT rather than ASSERT is used because gtest's ASSERT macros only work in
        // functions returning void.
        const DiarizationStream stream = openStream(diarizer);
        std::size_t fed = 0;
        for (std::size_t number = 0; fed < samples.size(); ++number) {
            const std::size_t length = std::min(piece(number), samples.size() - fed);
            EXPECT_EQ(nemo_speech_diar_stream_push_f32(stream.get(), samples.data() + fed,
                                                       static_cast<std::int64_t>(length), 16000),
                      NEMO_SPEECH_OK);
            fed += length;
        }
        EXPECT_EQ(nemo_speech_diar_stream_finish(stream.get()), NEMO_SPEECH_OK);
        return intervalsOf(stream.get());
    }

    static std::vector<nemo_speech_diar_segment> diarizeLikeTheWorker(std::span<const float> samples) {
        // A fresh diarizer for each call, so the result serves as a reference that no other stream
        // has touched.
        return diarize(createDiarizer(model_).get(), samples, [](std::size_t) { return workerPush; });
    }

    static inline std::unique_ptr<TempDirectory> folder_;
    static inline std::unique_ptr<SpokenMeeting> meeting_;
    static inline std::filesystem::path model_;
};

// One interval per spoken turn, in turn order, with both edges within edgeTolerance of the script.
TEST_F(MeetingDiarization, TwoVoicesGiveTwoSpeakersWithTheRightTurns) {
    const std::vector<nemo_speech_diar_segment> intervals = diarizeLikeTheWorker(audio());
    const auto& turns = meeting_->turns();

    // Stops here on a count mismatch, so the loop below never indexes past either vector.
    ASSERT_EQ(intervals.size(), turns.size());
    std::set<std::int32_t> speakers;
    for (std::size_t index = 0; index < turns.size(); ++index) {
        SCOPED_TRACE("turn " + std::to_string(index) + " by " + turns[index].voice);
        EXPECT_NEAR(intervals[index].start_time, turns[index].startSeconds, edgeTolerance);
        EXPECT_NEAR(intervals[index].end_time, turns[index].endSeconds, edgeTolerance);
        // Numbers in order of first appearance: rms opens the meeting.
        EXPECT_EQ(intervals[index].speaker, turns[index].voice == "rms" ? 0 : 1);
        speakers.insert(intervals[index].speaker);
    }
    // Exactly two distinct speaker numbers over the whole meeting.
    EXPECT_EQ(speakers.size(), 2U);
}

// Results must be exactly equal to the 2560-sample reference, not merely within tolerance, for
// every way of cutting the audio.
TEST_F(MeetingDiarization, TheIntervalsDoNotDependOnThePushSizes) {
    const std::vector<nemo_speech_diar_segment> reference = diarizeLikeTheWorker(audio());
    // Cycled by piece number, e.g. piece 7 takes irregular[7 % 6] = 399 samples.
    const std::size_t irregular[] = {1, 399, 2560, 37, 16000, 160};
    const struct {
        const char* pieces;
        std::function<std::size_t(std::size_t)> size;
    } cases[] = {
        {"single samples", [](std::size_t) { return std::size_t{1}; }},
        {"7 samples", [](std::size_t) { return std::size_t{7}; }},
        {"one frame step", [](std::size_t) { return std::size_t{160}; }},
        {"one frame plus one", [](std::size_t) { return std::size_t{401}; }},
        {"one second", [](std::size_t) { return std::size_t{16000}; }},
        {"everything at once", [](std::size_t) { return std::size_t{960000}; }},
        {"irregular", [&](std::size_t number) { return irregular[number % std::size(irregular)]; }},
    };
    // One diarizer serves every case and each diarize call opens its own stream, so a match also
    // needs earlier finished streams to leave the diarizer's results unchanged.
    const Diarizer diarizer = createDiarizer(model_);
    for (const auto& pieces : cases) {
        EXPECT_TRUE(diarize(diarizer.get(), audio(), pieces.size) == reference) << pieces.pieces;
    }
}

// Three streams of one diarizer are fed in turn; the first two get the whole meeting, the third
// only its opening ten seconds, and each must equal a run on its own.
TEST_F(MeetingDiarization, StreamsOfOneDiarizerAreIndependent) {
    const std::span<const float> whole(audio());
    // 16000 * 10 = 160000 samples, ten seconds.
    const std::span<const float> opening = whole.first(16000 * 10);
    const std::vector<nemo_speech_diar_segment> wholeAlone = diarizeLikeTheWorker(whole);
    const std::vector<nemo_speech_diar_segment> openingAlone = diarizeLikeTheWorker(opening);

    const Diarizer diarizer = createDiarizer(model_);
    const DiarizationStream first = openStream(diarizer.get());
    const DiarizationStream second = openStream(diarizer.get());
    const DiarizationStream third = openStream(diarizer.get());
    for (std::size_t fed = 0; fed < whole.size(); fed += workerPush) {
        const auto piece = whole.subspan(fed, std::min(workerPush, whole.size() - fed));
        ASSERT_EQ(nemo_speech_diar_stream_push_f32(first.get(), piece.data(), std::ssize(piece), 16000), NEMO_SPEECH_OK);
        ASSERT_EQ(nemo_speech_diar_stream_push_f32(second.get(), piece.data(), std::ssize(piece), 16000), NEMO_SPEECH_OK);
        // The third stream is fed while fed < 160000; since 160000 / 2560 = 62.5, its 63rd and
        // last piece is clipped to 1280 samples.
        if (fed < opening.size()) {
            const auto part = opening.subspan(fed, std::min(workerPush, opening.size() - fed));
            ASSERT_EQ(nemo_speech_diar_stream_push_f32(third.get(), part.data(), std::ssize(part), 16000), NEMO_SPEECH_OK);
        }
    }
    // Every stream is finished only after all pushes, so the interleaving covers the whole feed.
    for (const auto* stream : {&first, &second, &third}) {
        ASSERT_EQ(nemo_speech_diar_stream_finish(stream->get()), NEMO_SPEECH_OK);
    }
    EXPECT_TRUE(intervalsOf(first.get()) == wholeAlone);
    EXPECT_TRUE(intervalsOf(second.get()) == wholeAlone);
    EXPECT_TRUE(intervalsOf(third.get()) == openingAlone);
}

// Intervals read after the first 30 s must keep their start and speaker once the rest is pushed
// and the stream is finished.
TEST_F(MeetingDiarization, IntervalsFoundSoFarStayAsTheyWereReported) {
    const Diarizer diarizer = createDiarizer(model_);
    const DiarizationStream stream = openStream(diarizer.get());
    const std::span<const float> whole(audio());
    // 16000 * 30 = 480000 samples, thirty seconds.
    const std::size_t half = 16000 * 30;
    ASSERT_EQ(nemo_speech_diar_stream_push_f32(stream.get(), whole.data(), half, 16000), NEMO_SPEECH_OK);
    const std::vector<nemo_speech_diar_segment> early = intervalsOf(stream.get());
    ASSERT_EQ(nemo_speech_diar_stream_push_f32(stream.get(), whole.data() + half, std::ssize(whole) - half, 16000),
              NEMO_SPEECH_OK);
    ASSERT_EQ(nemo_speech_diar_stream_finish(stream.get()), NEMO_SPEECH_OK);
    const std::vector<nemo_speech_diar_segment> final = intervalsOf(stream.get());

    // At least five intervals in the first half, so the comparison covers more than a trivial
    // prefix.
    ASSERT_GE(early.size(), 5U);
    ASSERT_LE(early.size(), final.size());
    for (std::size_t index = 0; index < early.size(); ++index) {
        EXPECT_EQ(early[index].start_time, final[index].start_time);
        EXPECT_EQ(early[index].speaker, final[index].speaker);
        // The last early interval may still be running at 30 s, so only the ends of the intervals
        // before it must stay fixed.
        if (index + 1 < early.size()) {
            EXPECT_EQ(early[index].end_time, final[index].end_time);
        }
        // Nothing reported so far reaches past the 30 s of audio pushed.
        EXPECT_LE(early[index].end_time, 30.0);
    }
}

TEST_F(MeetingDiarization, SilenceAndRoomNoiseHaveNoSpeakers) {
    // Twenty seconds of digital zeros at 16 kHz.
    const std::vector<float> silence(16000 * 20, 0.0f);
    EXPECT_TRUE(diarizeLikeTheWorker(silence).empty());
    // The meeting's last seconds hold only its noise floor.
    EXPECT_TRUE(diarizeLikeTheWorker(std::span(audio()).last(16000 * 10)).empty());
}

// Non-finite samples must give exactly the same intervals as zeros.
TEST_F(MeetingDiarization, SamplesThatAreNoNumbersCountAsSilence) {
    std::vector<float> withZeros(16000, 0.0f);
    withZeros.insert(withZeros.end(), audio().begin(), audio().end());
    std::vector<float> withBroken = withZeros;
    // The first 8000 samples (0.5 s) become NaN and the next 8000 become -infinity, replacing the
    // one second of zeros put in front of the meeting.
    std::fill(withBroken.begin(), withBroken.begin() + 8000, std::numeric_limits<float>::quiet_NaN());
    std::fill(withBroken.begin() + 8000, withBroken.begin() + 16000, -std::numeric_limits<float>::infinity());

    EXPECT_TRUE(diarizeLikeTheWorker(withBroken) == diarizeLikeTheWorker(withZeros));
}

TEST_F(MeetingDiarization, ASpeakerLimitOfOneKeepsEveryTurnWithTheOneSpeaker) {
    DiarizerCreation creation(model_.string());
    // Offset 40 is where the diarizer record holds max_speakers; the record's checks take -1 as no
    // limit, and here it is capped at 1.
    creation.creation.put<std::int32_t>(40, 1);
    nemo_speech_diar* handle = nullptr;
    ASSERT_EQ(nemo_speech_diar_create(creation.record(), &handle), NEMO_SPEECH_OK);
    // The handle goes to Diarizer together with nemo_speech_diar_destroy as the function that
    // releases it.
    const Diarizer diarizer(handle, &nemo_speech_diar_destroy);

    const auto intervals = diarize(diarizer.get(), audio(), [](std::size_t) { return workerPush; });
    // With a single speaker the turns are still reported one by one rather than merged into fewer
    // intervals.
    EXPECT_EQ(intervals.size(), meeting_->turns().size());
    EXPECT_TRUE(std::all_of(intervals.begin(), intervals.end(), [](const auto& interval) { return interval.speaker == 0; }));
}

}  // namespace

}  // namespace varnelo::test
