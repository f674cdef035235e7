/*
 * Checks how MeetingActions builds the meeting context menu from a State and which entries it
 * enables. It also checks how State::of reads that state from the recorder view model and the
 * meetings on disk. A table of states is compared against four enablement flags. Separate checks
 * cover menu order and the project submenu. MeetingsOnDisk seeds three meetings through the core:
 * one finished with audio, one whose processing jobs all failed, and one interrupted without
 * chunks. A recording is then started through the harness to see how State::of changes.
 */
#include "VarneloApp/viewmodel/recorder/MeetingActions.hpp"

#include "support/app/RecorderHarness.hpp"
#include "VarneloApp/viewmodel/recorder/RecordingSteps.hpp"
#include "support/app/SeededMeetings.hpp"

#include "MeetingCore/WorkScheduler.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnelo::test {
namespace {

using State = MeetingActions::State;

// Looks an entry up by its visible title. If none matches, it records a test failure and returns
// the first entry so the caller can go on.
const MeetingActions::Entry& entryTitled(const std::vector<MeetingActions::Entry>& menu, const std::string& title) {
    for (const MeetingActions::Entry& entry : menu) {
        if (entry.title == title) return entry;
    }
    ADD_FAILURE() << "no entry " << title;
    return menu.front();
}

// Groups the four enablement results so one equality check can compare a whole table row.
struct Enabled {
    bool trashAudio;
    bool trashMeeting;
    bool fullAudio;
    bool reprocess;

    bool operator==(const Enabled&) const = default;
};

// Builds the menu with no projects and reads the two trash entries from it. The other two flags
// come from the separate predicates.
Enabled enabledIn(const State& state) {
    const auto menu = MeetingActions::menu(state, {});
    return {entryTitled(menu, "Nur Audio entfernen …").enabled, entryTitled(menu, "In den Papierkorb …").enabled,
            MeetingActions::canShowFullAudio(state), MeetingActions::canReprocess(state)};
}

// The table expects the following. Moving to the trash is off while the meeting is busy, while a
// worker runs, or while this meeting records. Removing only the audio also needs audio. Full audio
// needs audio and no busy state. Reprocessing also needs no worker and no recording anywhere.
TEST(MeetingActions, EachItemIsEnabledExactlyUnderItsConditions) {
    const State finished{.hasAudio = true};
    const struct {
        const char* name;
        State state;
        Enabled enabled;
    } cases[] = {
        {"finished with audio", finished, {true, true, true, true}},
        {"this meeting records", {.active = true, .isBusy = false, .isRecording = true, .hasAudio = true},
         {false, false, true, false}},
        {"another meeting records", {.isRecording = true, .hasAudio = true}, {true, true, true, false}},
        {"a worker runs", {.workerRunning = true, .hasAudio = true}, {false, false, true, false}},
        {"busy", {.isBusy = true, .hasAudio = true}, {false, false, false, false}},
        {"audio removed or never saved", {}, {false, true, false, false}},
        {"busy without audio", {.isBusy = true}, {false, false, false, false}},
    };
    for (const auto& each : cases) EXPECT_EQ(enabledIn(each.state), each.enabled) << each.name;
    // Everything else in the menu is always there to choose.
    for (const auto& each : cases) {
        // Only the two trash entries ever depend on the state; every other entry is checked to be
        // enabled in all seven rows.
        for (const auto& entry : MeetingActions::menu(each.state, {})) {
            if (entry.action != MeetingActions::Action::trashAudio && entry.action != MeetingActions::Action::trashMeeting) {
                EXPECT_TRUE(entry.enabled) << each.name << ": " << entry.title;
            }
        }
    }
}

TEST(MeetingActions, OffersEveryProjectByNameInLibraryOrderWithoutMarkingAny) {
    const MeetingProject first{Uuid::random(), "Kunden"};
    const MeetingProject twin{Uuid::random(), "Kunden"};
    const MeetingProject other{Uuid::random(), "*Intern* & 50%"};
    // Two projects share the name "Kunden", and one name contains markup-like characters. The
    // submenu must keep both twins, in the given order, with their titles unchanged.
    const auto menu = MeetingActions::menu(State{.hasAudio = true}, {first, twin, other});

    std::vector<std::string> titles;
    // Separators are turned into a dash so the whole order, including the separator before the
    // trash entry, fits into one compared vector.
    for (const auto& entry : menu) titles.push_back(entry.separator ? "—" : entry.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Umbenennen", "Projekt zuweisen", "Als Markdown exportieren …",
                                                "Als Text exportieren …", "Im Dateimanager zeigen",
                                                "Nur Audio entfernen …", "—", "In den Papierkorb …"}));
    EXPECT_TRUE(entryTitled(menu, "Nur Audio entfernen …").destructive);
    EXPECT_TRUE(entryTitled(menu, "In den Papierkorb …").destructive);

    using Entry = MeetingActions::Entry;
    const auto assign = MeetingActions::Action::assignProject;
    // The expected entries set only title, action and project, so any marking field has to stay at
    // its default. "Ohne Projekt" comes first and carries no project id.
    EXPECT_EQ(entryTitled(menu, "Projekt zuweisen").submenu,
              (std::vector<Entry>{{.title = "Ohne Projekt", .action = assign},
                                  {.title = "Kunden", .action = assign, .project = first.id},
                                  {.title = "Kunden", .action = assign, .project = twin.id},
                                  {.title = "*Intern* & 50%", .action = assign, .project = other.id}}));
}

// Meetings in the states the menu cares about, seeded through the core.
struct MeetingsOnDisk {
    MeetingsOnDisk() {
        // Saves 20 microphone chunks and enters the meeting as completed, so it has audio on disk.
        const auto recorded = seed.record(finished, {AudioSource::microphone}, 20);
        seed.enter(SeededMeetings::entryOf(finished, MeetingEntry::completed, recorded));
        // Processing failed: the meeting keeps its audio and every action.
        const auto failing = seed.record(failedJobs, {AudioSource::microphone}, 20);
        WorkScheduler::enqueue(failing, seed.database, true);
        // Claims every queued job and marks it failed until none is left, so the meeting ends with
        // only failed jobs.
        while (const auto lease = seed.database.claimNext(Date::now(), 600)) {
            seed.database.fail(*lease, "Modell fehlt", Date::now());
        }
        seed.enter(SeededMeetings::entryOf(failedJobs, MeetingEntry::completed, failing));
        seed.enter(SeededMeetings::entryOf(silent, MeetingEntry::interrupted, {}));
    }

    // The harness is declared before `seed`, which is built from it. The ids are already set when
    // the constructor body uses them.
    RecorderHarness harness;
    SeededMeetings seed{harness};
    Uuid finished = Uuid::random();
    Uuid failedJobs = Uuid::random();
    Uuid silent = Uuid::random();
};

TEST(MeetingActions, ReadTheirStateFromTheRecorderAndTheMeetingsFolder) {
    MeetingsOnDisk meetings;
    auto& model = meetings.harness.make();
    const auto jobs = meetings.seed.database.jobStats(meetings.failedJobs);
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_TRUE(jobs.contains("failed"));

    // Failed jobs set neither a running worker nor a busy state, so both saved meetings read the
    // same. An unknown id reads as the default state.
    EXPECT_EQ(State::of(model, meetings.finished), State{.hasAudio = true});
    EXPECT_EQ(State::of(model, meetings.failedJobs), State{.hasAudio = true});
    EXPECT_EQ(State::of(model, meetings.silent), State{});
    EXPECT_EQ(State::of(model, Uuid::random()), State{});

    // After the audio alone is trashed, the finished meeting reads as the default state: no audio,
    // and nothing else set.
    model.audio().trashAudioOnly(meetings.finished);
    ASSERT_EQ(model.errorMessage(), std::nullopt);
    EXPECT_EQ(State::of(model, meetings.finished), State{});

    model.newMeeting().setConsentConfirmed(true);
    ASSERT_TRUE(RecordingSteps::start(meetings.harness));
    RecordingSteps::answerPreviews(meetings.harness);
    // If no session is active, the default Uuid is used, so the check below fails instead of
    // throwing.
    const Uuid recording = model.recording().activeSessionID().value_or(Uuid());
    // Its first chunk is saved: still nothing of it may be removed.
    meetings.harness.capture()->commit(AudioSource::microphone, 0, 10);
    meetings.harness.main.runUntilIdle();
    // Once a chunk is committed, the recording meeting reports active, recording and with audio.
    // Every other meeting sees a recording in progress.
    EXPECT_EQ(State::of(model, recording), (State{.active = true, .isRecording = true, .hasAudio = true}));
    EXPECT_EQ(State::of(model, meetings.failedJobs), (State{.isRecording = true, .hasAudio = true}));
}

}  // namespace
}  // namespace varnelo::test
