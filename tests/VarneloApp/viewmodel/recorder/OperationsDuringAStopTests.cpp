#include "support/app/AwaitDone.hpp"
#include "support/app/RecorderHarness.hpp"
#include "VarneloApp/viewmodel/recorder/RecordingSteps.hpp"
#include "support/app/SeededMeetings.hpp"

#include "MeetingCore/AudioRemoval.hpp"
#include "MeetingCore/AudioRetentionPolicy.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace varnelo::test {
namespace {

// A stop that has not ended yet is busy, even when another long operation that was running
// before it ends first and clears the busy flag they share: nothing that moves or joins
// audio, and no meeting removal, may start before the recording is finalised.
TEST(OperationsDuringAStop, NoAudioOrMeetingOperationStartsBeforeTheStopHasEnded) {
    RecorderHarness harness;
    SeededMeetings seed(harness);
    AudioRetentionPolicy{1}.save(seed.root);
    const Uuid finished = Uuid::random();
    const auto chunks = seed.record(finished, {AudioSource::microphone}, 20);
    seed.transcribe(finished, chunks);
    seed.logEvent(finished, "stopped", Date(Date::now().secondsSinceReferenceDate() - 10 * 86'400));
    seed.enter(SeededMeetings::entryOf(finished, MeetingEntry::completed, chunks));
    RecordingSteps::recording(harness);
    auto& model = harness.model();

    bool joined = false;
    model.audio().showFullAudio(finished, [&] { joined = true; });
    harness.capture()->answerAtOnce = false;
    std::optional<bool> stopped;
    model.recording().stop([&](bool finalised) { stopped = finalised; });
    ASSERT_TRUE(harness.runUntil([&] { return joined; }));
    ASSERT_TRUE(model.recording().isStopping());
    ASSERT_FALSE(model.recording().isBusy());

    ASSERT_TRUE(awaitDone(harness, [&](RecorderViewModel::Done done) { model.audio().showFullAudio(finished, done); }));
    model.audio().trashAudioOnly(finished);
    model.trashMeeting(finished);
    ASSERT_TRUE(awaitDone(harness, [&](RecorderViewModel::Done done) {
        model.retention().apply(
            Date::now(), [&](const std::filesystem::path& folder) { harness.trash.moveToTrash(folder); }, done);
    }));

    EXPECT_EQ(harness.shell.shownFiles.size(), 1u);
    EXPECT_NE(model.libraryState().meeting(finished), nullptr);
    EXPECT_FALSE(std::filesystem::exists(seed.folder(finished) / AudioRemoval::markerName));
    EXPECT_FALSE(std::filesystem::exists(harness.trash.folder()));

    RecordingSteps::answerAll(harness, *harness.capture());
    ASSERT_TRUE(harness.runUntil([&] { return stopped.has_value(); }));
    model.trashMeeting(finished);
    EXPECT_EQ(model.libraryState().meeting(finished), nullptr);
}

}  // namespace
}  // namespace varnelo::test
