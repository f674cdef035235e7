/*
 * Tests that the recorder view model's audio retention takes a meeting's audio only once its
 * retention period has run out, and only from meetings that no longer need it. RetentionFolder
 * seeds a data folder with a 30-day policy and meetings that stopped 40 days ago. It runs a sweep
 * through the view model and waits for the sweep's completion callback. A successful sweep moves
 * audio into the harness trash, leaves a marker file, sets the library's chunk count to zero and
 * raises the inference revision. A failed sweep instead shows a warning with a fixed prefix and
 * leaves the folder, library and revision as they were.
 */
#include "support/app/AwaitDone.hpp"
#include "support/app/RecorderHarness.hpp"
#include "support/app/SeededMeetings.hpp"

#include "MeetingCore/AudioRemoval.hpp"
#include "MeetingCore/AudioRetentionPolicy.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/MeetingLibrary.hpp"
#include "MeetingCore/WorkScheduler.hpp"
#include "MeetingCore/WorkerLock.hpp"
#include "support/FileTree.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varnelo::test {
namespace {

using testing::ElementsAre;
using testing::StartsWith;

// Seconds in a day, so whole days can be added to Date values, which count seconds since the
// reference date.
constexpr double day = 86'400;
// The retention period written into every fixture's policy; dueAt adds it to stoppedAt.
constexpr std::int64_t days = 30;
// Every sweep warning starts with this text; the failure test compares the rest with each case's
// message.
constexpr const char* sweepPrefix = "Automatische Audioentfernung: ";

// A data folder that keeps audio for 30 days, with meetings whose recordings stopped 40 days
// ago (`stoppedAt`).
struct RetentionFolder {
    // Writes the policy into the seeded root at construction, so it is on disk before any test
    // calls harness.make().
    RetentionFolder() { AudioRetentionPolicy{days}.save(seed.root); }

    // A meeting that ended normally and whose transcription is complete.
    Uuid processedMeeting() {
        const Uuid meeting = Uuid::random();
        // Records chunks from both the microphone and the meeting source.
        const auto chunks = seed.record(meeting, {AudioSource::microphone, AudioSource::meeting}, 25);
        seed.transcribe(meeting, chunks);
        // The start and stop events plus a completed entry are what make a transcribed meeting
        // eligible for removal.
        finish(meeting, chunks);
        return meeting;
    }

    // Logs a start 25 seconds before stoppedAt and a stop at stoppedAt, then enters the meeting as
    // completed with these chunks. A caller can pass a longer vector than was recorded, so the
    // library counts more chunks than the disk holds.
    void finish(const Uuid& meeting, const std::vector<AudioChunk>& chunks) {
        seed.logEvent(meeting, "started", Date(stoppedAt.secondsSinceReferenceDate() - 25));
        seed.logEvent(meeting, "stopped", stoppedAt);
        seed.enter(SeededMeetings::entryOf(meeting, MeetingEntry::completed, chunks));
    }

    // Returns awaitDone's result, which the tests assert to be true once the completion callback
    // has run.
    bool sweep(Date now) {
        return awaitDone(harness, [&](RecorderViewModel::Done done) {
            harness.model().retention().apply(now, trashOperation(), std::move(done));
        });
    }

    // Routes removal through the harness trash, so tests can read what it received or make it
    // fail.
    AudioRemoval::TrashOperation trashOperation() {
        return [this](const std::filesystem::path& folder) { harness.trash.moveToTrash(folder); };
    }

    // Deadline in seconds: stoppedAt plus 30 × 86,400 = 2,592,000 seconds.
    Date dueAt() const { return Date(stoppedAt.secondsSinceReferenceDate() + days * day); }
    // A removal leaves this marker file in the meeting folder, so its presence shows that the
    // audio was taken.
    bool removed(const Uuid& meeting) const {
        return std::filesystem::exists(seed.folder(meeting) / AudioRemoval::markerName);
    }
    // Names in the trash's files folder, or an empty list if the trash was never used.
    std::vector<std::string> trashed() const {
        const auto files = harness.trash.folder() / "files";
        return std::filesystem::exists(files) ? entryNames(files) : std::vector<std::string>{};
    }

    RecorderHarness harness;
    SeededMeetings seed{harness};
    // Forty days back puts dueAt ten days before the current time, so sweeps the view model starts
    // by itself also find these meetings due.
    Date stoppedAt = Date(Date::now().secondsSinceReferenceDate() - 40 * day);
};

TEST(AudioRetention, AProcessedMeetingLosesItsAudioExactlyWhenItsPeriodHasRunOut) {
    RetentionFolder fixture;
    const Uuid meeting = fixture.processedMeeting();
    auto& model = fixture.harness.make();
    const auto revision = model.inference().revision();
    const auto folder = fixture.seed.folder(meeting);
    const auto before = fileTree(folder);

    // One second before the deadline the sweep still succeeds, but the folder and the chunk count
    // stay exactly as they were.
    ASSERT_TRUE(fixture.sweep(Date(fixture.dueAt().secondsSinceReferenceDate() - 1)));
    EXPECT_EQ(fileTree(folder), before);
    EXPECT_EQ(model.libraryState().meeting(meeting)->chunkCount, 6);

    bool ended = false;
    // Calls apply directly instead of sweep, so the busy state can be checked before the harness
    // runs the work.
    model.retention().apply(fixture.dueAt(), fixture.trashOperation(), [&] { ended = true; });
    // Processing is held off and the view model busy while the audio is being moved.
    EXPECT_TRUE(model.recording().isBusy());
    EXPECT_TRUE(model.inference().maintenanceActive());
    // Runs the harness until the completion callback sets ended.
    ASSERT_TRUE(fixture.harness.runUntil([&] { return ended; }));

    EXPECT_FALSE(model.recording().isBusy());
    EXPECT_FALSE(model.inference().maintenanceActive());
    EXPECT_EQ(model.warning(), std::nullopt);
    EXPECT_TRUE(fixture.removed(meeting));
    // The audio goes to the trash as one entry whose name starts with this prefix.
    EXPECT_THAT(fixture.trashed(), ElementsAre(StartsWith(".Audio-entfernen-")));
    EXPECT_EQ(model.libraryState().meeting(meeting)->chunkCount, 0);
    // The revision rises by exactly one for the removal.
    EXPECT_EQ(model.inference().revision(), revision + 1);
    const auto events = MeetingLibrary::events(folder);
    EXPECT_EQ(events.back().kind(), "audioAutomaticallyMovedToTrash");
    EXPECT_EQ(events.back().detail(), "Aufbewahrungsfrist: 30 Tage. Text bleibt erhalten.");
    // Speaker data stays in place; only audio is taken.
    EXPECT_TRUE(std::filesystem::exists(folder / "diarization.json"));
}

// Seven meetings, each with one reason to keep its audio, sit next to two processed ones. One
// sweep a year past the deadline must take the audio of exactly the two processed meetings.
TEST(AudioRetention, KeepsTheAudioOfEveryMeetingThatMightStillNeedItAndTakesAllThatDoNot) {
    RetentionFolder fixture;
    const Uuid first = fixture.processedMeeting();
    const Uuid second = fixture.processedMeeting();
    std::vector<std::pair<std::string, Uuid>> kept;
    // Records each kept meeting with its reason, so a failed check names the case.
    const auto keep = [&](const std::string& reason, const std::function<void(const Uuid&)>& make) {
        const Uuid meeting = Uuid::random();
        make(meeting);
        kept.emplace_back(reason, meeting);
    };
    auto& seed = fixture.seed;
    keep("a failed job", [&](const Uuid& meeting) {
        const auto chunks = seed.record(meeting, {AudioSource::microphone}, 25);
        // Enqueues the chunks, claims the job and marks it failed, leaving a failed job behind.
        WorkScheduler::enqueue(chunks, seed.database, true);
        seed.database.fail(*seed.database.claimNext(Date::now(), 600), "kaputt", Date::now());
        fixture.finish(meeting, chunks);
    });
    keep("an interruption before the last stop", [&](const Uuid& meeting) {
        const auto chunks = seed.record(meeting, {AudioSource::microphone}, 25);
        seed.transcribe(meeting, chunks);
        // An interrupted event ten seconds before the final stop.
        seed.logEvent(meeting, "interrupted", Date(fixture.stoppedAt.secondsSinceReferenceDate() - 10));
        fixture.finish(meeting, chunks);
    });
    // No stop event is logged, although the entry is completed.
    keep("no stop", [&](const Uuid& meeting) {
        const auto chunks = seed.record(meeting, {AudioSource::microphone}, 25);
        seed.transcribe(meeting, chunks);
        seed.enter(SeededMeetings::entryOf(meeting, MeetingEntry::completed, chunks));
    });
    keep("a partial chunk", [&](const Uuid& meeting) {
        const auto chunks = seed.record(meeting, {AudioSource::microphone}, 25);
        seed.transcribe(meeting, chunks);
        // A leftover partial directory in the meeting folder.
        std::filesystem::create_directories(seed.folder(meeting) / ".A.B.partial");
        fixture.finish(meeting, chunks);
    });
    keep("fewer chunks on disk than the library counts", [&](const Uuid& meeting) {
        auto chunks = seed.record(meeting, {AudioSource::microphone}, 25);
        seed.transcribe(meeting, chunks);
        // Duplicating the last chunk makes the library count one more chunk than the disk holds.
        chunks.push_back(chunks.back());
        fixture.finish(meeting, chunks);
    });
    keep("an interrupted entry", [&](const Uuid& meeting) {
        const auto chunks = seed.record(meeting, {AudioSource::microphone}, 25);
        seed.transcribe(meeting, chunks);
        // The stop is logged, but the entry's state is interrupted.
        seed.logEvent(meeting, "stopped", fixture.stoppedAt);
        seed.enter(SeededMeetings::entryOf(meeting, MeetingEntry::interrupted, chunks));
    });
    // Last: transcribing a meeting works every waiting job.
    keep("a pending job", [&](const Uuid& meeting) {
        const auto chunks = seed.record(meeting, {AudioSource::microphone}, 25);
        // Enqueued but never claimed, so the job stays waiting.
        WorkScheduler::enqueue(chunks, seed.database, true);
        fixture.finish(meeting, chunks);
    });
    auto& model = fixture.harness.make();
    std::vector<std::map<std::string, std::string>> before;
    // File trees taken before the sweep, in the same order as kept.
    for (const auto& [reason, meeting] : kept) before.push_back(fileTree(seed.folder(meeting)));
    const auto revision = model.inference().revision();

    // A year past the deadline, so only the keep conditions can protect the audio.
    ASSERT_TRUE(fixture.sweep(Date(fixture.dueAt().secondsSinceReferenceDate() + 365 * day)));

    EXPECT_EQ(model.warning(), std::nullopt);
    EXPECT_TRUE(fixture.removed(first));
    EXPECT_TRUE(fixture.removed(second));
    // One trash entry for each processed meeting.
    EXPECT_EQ(fixture.trashed().size(), 2u);
    EXPECT_EQ(model.libraryState().meeting(first)->chunkCount, 0);
    EXPECT_EQ(model.libraryState().meeting(second)->chunkCount, 0);
    // One revision step for the whole sweep, although two meetings lost audio.
    EXPECT_EQ(model.inference().revision(), revision + 1);
    for (std::size_t index = 0; index < kept.size(); ++index) {
        // Each kept folder is unchanged and still counts at least one chunk; the reason is
        // streamed into any failure.
        EXPECT_EQ(fileTree(seed.folder(kept[index].second)), before[index]) << kept[index].first;
        EXPECT_GE(model.libraryState().meeting(kept[index].second)->chunkCount, 1) << kept[index].first;
    }
}

// Each case breaks one thing before a sweep at the deadline. The sweep must still complete, show a
// prefixed warning, and leave the library state, revision and busy flags untouched.
TEST(AudioRetention, AFailedSweepSaysSoAndLeavesWhatItCouldNotFinishInPlace) {
    const struct {
        const char* situation;
        std::function<void(RetentionFolder&)> breakIt;
        std::string message;
        bool audioMoved;
    } cases[] = {
        {"the trash fails", [](RetentionFolder& fixture) { fixture.harness.trash.failing = true; },
         "trash: Input/output error", false},
        {"a chunk of another meeting is damaged",
         [](RetentionFolder& fixture) {
             // Truncating a chunk of an unrelated meeting to 10 bytes stops the sweep for every
             // meeting, the processed one included.
             const auto chunks = fixture.seed.record(Uuid::random(), {AudioSource::microphone}, 10);
             std::filesystem::resize_file(fixture.seed.store.chunkDirectory(chunks[0]) / "audio.wav", 10);
         },
         "Audiointegrität bitte prüfen. Automatische Entfernung wurde ausgesetzt.", false},
        {"a worker holds the data folder", {}, "Eine lokale KI-Verarbeitung läuft bereits für diese Bibliothek.",
         false},
        {"the library cannot be written",
         [](RetentionFolder& fixture) {
             // A directory in place of library.json makes the library write fail after the audio
             // has moved. That is why this case expects audioMoved and checks only the warning
             // prefix.
             std::filesystem::remove(fixture.harness.dataFolder() / "library.json");
             std::filesystem::create_directories(fixture.harness.dataFolder() / "library.json/in-the-way");
         },
         "", true},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.situation);
        RetentionFolder fixture;
        const Uuid meeting = fixture.processedMeeting();
        auto& model = fixture.harness.make();
        // The lock lives until the end of the iteration, so it is held throughout the sweep.
        std::optional<WorkerLock> worker;
        if (example.breakIt) {
            example.breakIt(fixture);
        } else {
            worker.emplace(fixture.seed.root, WorkerLock::Purpose::inference);
        }
        const auto before = fileTree(fixture.seed.folder(meeting));
        const auto library = model.libraryState();
        const auto revision = model.inference().revision();

        // A failed sweep still calls its completion callback; the failure shows up as a warning.
        ASSERT_TRUE(fixture.sweep(fixture.dueAt()));

        ASSERT_TRUE(model.warning());
        EXPECT_THAT(*model.warning(), StartsWith(sweepPrefix));
        if (!example.message.empty()) {
            EXPECT_EQ(model.warning(), sweepPrefix + example.message);
        }
        EXPECT_EQ(fixture.removed(meeting), example.audioMoved);
        if (!example.audioMoved) {
            EXPECT_EQ(fileTree(fixture.seed.folder(meeting)), before);
            EXPECT_TRUE(fixture.trashed().empty());
        }
        // The library and revision stay unchanged even in the case where the audio was already
        // moved.
        EXPECT_EQ(model.libraryState(), library);
        EXPECT_EQ(model.inference().revision(), revision);
        EXPECT_FALSE(model.recording().isBusy());
        EXPECT_FALSE(model.inference().maintenanceActive());
    }
}

// Out-of-range settings are refused and nothing is written. The default policy is stored as an
// empty object. A valid save writes a file only the owner can read and write, and starts a sweep
// at once.
TEST(AudioRetention, TheSettingIsCheckedStoredPrivatelyAndSweptWithAtOnce) {
    RetentionFolder fixture;
    const Uuid meeting = fixture.processedMeeting();
    // Without the policy file the view model starts with the default policy.
    std::filesystem::remove(fixture.seed.root / AudioRetentionPolicy::fileName);
    auto& model = fixture.harness.make();
    const auto file = fixture.seed.root / AudioRetentionPolicy::fileName;

    // Zero and 36501 fall outside the accepted range of 1 to 36500 days.
    for (const std::int64_t refused : {0, 36501}) {
        try {
            model.retention().save(AudioRetentionPolicy{refused});
            ADD_FAILURE() << refused << " accepted";
        } catch (const MeetingError& error) {
            EXPECT_EQ(error.message(), "Bitte 1 bis 36500 Tage oder „Nie“ wählen.");
        }
    }
    // A refused setting leaves no file and keeps the default policy.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(model.retention().policy(), AudioRetentionPolicy{});

    model.retention().save(AudioRetentionPolicy{});
    // The default policy, which never removes audio, is saved as an empty object.
    EXPECT_EQ(fileContent(file), "{}");
    model.retention().save(AudioRetentionPolicy{36500});
    EXPECT_EQ(fileContent(file), R"({"days":36500})");
    // Owner read and write only.
    EXPECT_EQ(permissionsOf(file), 0600u);
    // With 36500 days the sweep started by the save must finish without taking audio from a
    // meeting stopped 40 days ago.
    fixture.harness.main.runUntilIdle();
    ASSERT_TRUE(fixture.harness.runUntil([&] { return !model.recording().isBusy(); }));
    EXPECT_FALSE(fixture.removed(meeting));

    // Saving 30 days starts a sweep that removes the already overdue audio without any further
    // call.
    model.retention().save(AudioRetentionPolicy{days});
    EXPECT_EQ(model.retention().policy(), AudioRetentionPolicy{days});
    ASSERT_TRUE(fixture.harness.runUntil([&] { return fixture.removed(meeting) && !model.recording().isBusy(); }));
}

TEST(AudioRetention, WithoutTheJobDatabaseTheSettingIsRefused) {
    RecorderHarness harness;
    std::filesystem::create_directories(harness.dataFolder());
    // A lock held for another application keeps this view model from using the job database, so
    // saving is refused.
    const WorkerLock otherApp(harness.dataFolder(), WorkerLock::Purpose::application);
    auto& model = harness.make();
    try {
        model.retention().save(AudioRetentionPolicy{7});
        ADD_FAILURE() << "saved without a database";
    } catch (const MeetingError& error) {
        EXPECT_EQ(error.message(), "Bibliothek nicht verfügbar.");
    }
    // The refused setting writes no policy file.
    EXPECT_FALSE(std::filesystem::exists(harness.dataFolder() / AudioRetentionPolicy::fileName));
}

// The first sweep keeps the audio because of the pending job. The timed sweep a minute later takes
// it once transcription has finished. Releasing the view model leaves the timer firing into
// nothing.
TEST(AudioRetention, SweepsRightAwayAndThenEveryMinuteWhileTheViewModelLives) {
    RetentionFolder fixture;
    const Uuid meeting = Uuid::random();
    const auto chunks = fixture.seed.record(meeting, {AudioSource::microphone}, 25);
    // An unclaimed job keeps the audio during the first sweep.
    WorkScheduler::enqueue(chunks, fixture.seed.database, true);
    fixture.finish(meeting, chunks);
    auto& model = fixture.harness.make();

    // startChecks is called twice; the rest of the test expects the same outcome as starting the
    // checks once.
    model.retention().startChecks();
    model.retention().startChecks();
    // The first sweep runs right away; wait until it is done.
    fixture.harness.main.runUntilIdle();
    ASSERT_TRUE(fixture.harness.runUntil([&] { return !model.recording().isBusy(); }));
    EXPECT_FALSE(fixture.removed(meeting));

    // Its transcription finishes meanwhile; the next sweep comes a minute after the first.
    fixture.seed.transcribe(meeting, chunks);
    // One second short of the interval no sweep has started.
    fixture.harness.main.advance(AudioRetention::interval - std::chrono::seconds(1));
    EXPECT_FALSE(model.recording().isBusy());
    // Reaching the full interval starts the next sweep.
    fixture.harness.main.advance(std::chrono::seconds(1));
    ASSERT_TRUE(fixture.harness.runUntil([&] { return fixture.removed(meeting) && !model.recording().isBusy(); }));
    EXPECT_EQ(fixture.trashed().size(), 1u);

    // The timer does not keep the view model alive.
    std::weak_ptr<RecorderViewModel> gone = fixture.harness.shared();
    // Dropping the harness's reference must free the view model, so the timer holds no strong
    // reference. Advancing time afterwards must run without it.
    fixture.harness.release();
    EXPECT_TRUE(gone.expired());
    fixture.harness.main.advance(3 * AudioRetention::interval);
}

}  // namespace
}  // namespace varnelo::test
