// Scripted diarizers report fixed intervals as the pushed audio reaches them, and fail where
// told, so that the speech worker's handling of streams can be tested exactly.

#include "WorkerRecords.hpp"

#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace varnelo::test {

namespace {

// Pushes the given seconds of zeros at 16 kHz, e.g. 0.5 s is 8000 samples, and stops the test with
// the last error text if the push fails.
void push(nemo_speech_diar_stream* stream, double seconds) {
    const std::vector<float> silence(static_cast<std::size_t>(seconds * 16000), 0.0f);
    ASSERT_EQ(nemo_speech_diar_stream_push_f32(stream, silence.data(), static_cast<std::int64_t>(silence.size()), 16000),
              NEMO_SPEECH_OK)
        << nemo_speech_asr_last_error();
}

TEST(ScriptedDiarization, IntervalsAppearOnceTheAudioReachesTheirStart) {
    const TempDirectory folder;
    // An interval shows once pushed audio reaches its start: the one at -0.2 s before any push,
    // the one at 5 s not after exactly 5 s but after 5.5 s, and the one at 100 s only on finish.
    const auto model = writeStandinModel(folder / "diar.gguf",
                                         "kind=diar-script\n"
                                         "segment=-0.2 1.0 3\n"
                                         "segment=5 7.5 1\n"
                                         "segment=100 200 0\n");
    const Diarizer diarizer = createDiarizer(model);
    const DiarizationStream stream = openStream(diarizer.get());
    const nemo_speech_diar_segment first{-0.2, 1.0, 3, 0};
    const nemo_speech_diar_segment second{5.0, 7.5, 1, 0};
    const nemo_speech_diar_segment third{100.0, 200.0, 0, 0};

    EXPECT_EQ(intervalsOf(stream.get()), std::vector{first});
    push(stream.get(), 5.0);
    EXPECT_EQ(intervalsOf(stream.get()), std::vector{first});
    push(stream.get(), 0.5);
    EXPECT_EQ(intervalsOf(stream.get()), (std::vector{first, second}));
    ASSERT_EQ(nemo_speech_diar_stream_finish(stream.get()), NEMO_SPEECH_OK);
    EXPECT_EQ(intervalsOf(stream.get()), (std::vector{first, second, third}));

    // The second argument is the first index to copy.
    nemo_speech_diar_segment copied[3] = {};
    std::int64_t count = 0;
    // Copying from index 1 with room for three fills two slots, but count still reports all three
    // intervals; the unused slot keeps its zeros.
    ASSERT_EQ(nemo_speech_diar_segments(stream.get(), 1, copied, 3, &count), NEMO_SPEECH_OK);
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(copied[0] == second && copied[1] == third && copied[2] == nemo_speech_diar_segment{});
}

TEST(ScriptedDiarization, AReportedCountOverridesTheRealOne) {
    const TempDirectory folder;
    const auto model = writeStandinModel(folder / "diar.gguf",
                                         "kind=diar-script\nsegment=0 1 0\nsegment=1 2 1\nreport-count=1000001\n");
    const DiarizationStream stream = openStream(createDiarizer(model).get());
    ASSERT_EQ(nemo_speech_diar_stream_finish(stream.get()), NEMO_SPEECH_OK);

    std::int64_t count = 0;
    // A null buffer with room for zero asks for the count alone.
    ASSERT_EQ(nemo_speech_diar_segments(stream.get(), 0, nullptr, 0, &count), NEMO_SPEECH_OK);
    EXPECT_EQ(count, 1000001);
    nemo_speech_diar_segment copied[4] = {};
    // Only the two real intervals are copied; slots past them stay zeroed.
    ASSERT_EQ(nemo_speech_diar_segments(stream.get(), 0, copied, 4, &count), NEMO_SPEECH_OK);
    EXPECT_TRUE(copied[1] == (nemo_speech_diar_segment{1, 2, 1, 0}) && copied[2] == nemo_speech_diar_segment{});
}

// A line added to the diarizer script, the call sequence it makes fail, and the text that call
// must leave as the last error.
struct FailureCase {
    const char* line;
    // Runs the stream up to the failing call and returns that call's status.
    std::function<std::int32_t(nemo_speech_diar*)> run;
    const char* text;
};

// Opens a stream and expects no handle back, both when the open fails and when the script opens
// none.
std::int32_t openOnly(nemo_speech_diar* diarizer) {
    nemo_speech_diar_stream* stream = nullptr;
    const std::int32_t status = nemo_speech_diar_stream_open(diarizer, &stream);
    EXPECT_EQ(stream, nullptr);
    return status;
}

// Unlike push, returns the status instead of asserting, so a push that is meant to fail can be
// checked.
std::int32_t pushSeconds(nemo_speech_diar_stream* stream, double seconds) {
    const std::vector<float> silence(static_cast<std::size_t>(seconds * 16000), 0.0f);
    return nemo_speech_diar_stream_push_f32(stream, silence.data(), static_cast<std::int64_t>(silence.size()), 16000);
}

TEST(ScriptedDiarization, InjectedFailuresFailTheNamedCallWithTheirText) {
    const FailureCase cases[] = {
        {"fail-open=Kein Strom.", openOnly, "Kein Strom."},
        {"fail-push=Zu viel.\nfail-push-after=1",
         [](nemo_speech_diar* diarizer) {
             const DiarizationStream stream = openStream(diarizer);
             EXPECT_EQ(pushSeconds(stream.get(), 0.5), NEMO_SPEECH_OK);
             EXPECT_EQ(pushSeconds(stream.get(), 0.5), NEMO_SPEECH_OK);
             return pushSeconds(stream.get(), 0.01);
         },
         "Zu viel."},
        {"fail-finish=Nicht fertig.",
         [](nemo_speech_diar* diarizer) { return nemo_speech_diar_stream_finish(openStream(diarizer).get()); },
         "Nicht fertig."},
        {"fail-segments=Keine Abfrage.",
         [](nemo_speech_diar* diarizer) {
             std::int64_t count = 0;
             return nemo_speech_diar_segments(openStream(diarizer).get(), 0, nullptr, 0, &count);
         },
         "Keine Abfrage."},
    };
    const TempDirectory folder;
    for (const FailureCase& failure : cases) {
        // Each case writes over the same file and creates a new diarizer from it.
        const auto model = writeStandinModel(folder / "diar.gguf", "kind=diar-script\n" + std::string(failure.line) + "\n");
        const Diarizer diarizer = createDiarizer(model);
        // Every injected failure returns NEMO_SPEECH_ERROR_ENGINE and leaves its scripted text as
        // the last error.
        EXPECT_EQ(failure.run(diarizer.get()), NEMO_SPEECH_ERROR_ENGINE) << failure.line;
        EXPECT_STREQ(nemo_speech_asr_last_error(), failure.text) << failure.line;
    }
}

// With no-stream set, opening returns NEMO_SPEECH_OK yet gives no stream.
TEST(ScriptedDiarization, AModelMayOpenNoStreamWithoutAnError) {
    const TempDirectory folder;
    const Diarizer diarizer = createDiarizer(writeStandinModel(folder / "diar.gguf", "kind=diar-script\nno-stream=1\n"));
    EXPECT_EQ(openOnly(diarizer.get()), NEMO_SPEECH_OK);
}

}  // namespace

}  // namespace varnelo::test
