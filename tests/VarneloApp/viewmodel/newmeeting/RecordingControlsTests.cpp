/*
 * Checks RecordingControls, whose static functions turn a Controls::State into the recording
 * panel's title, status dot, action row, pause and mute buttons, two level meters and saved-chunk
 * text. The first test feeds hand-made states through a table and compares whole panels. The
 * second builds each state from a live RecorderViewModel with State::of while a recording starts,
 * pauses, mutes, fails to stop and is stopped on a retry. State::of takes the chunk count of the
 * active meeting's library entry as a separate argument.
 */
#include "VarneloApp/viewmodel/newmeeting/RecordingControls.hpp"

#include "support/app/RecorderHarness.hpp"
#include "VarneloApp/viewmodel/recorder/RecordingSteps.hpp"

#include "VarneloApp/capture/AudioDeadlineError.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace varnelo::test {
namespace {

using namespace std::chrono_literals;
using Controls = RecordingControls;
using Icon = RecordingControls::Icon;
using Row = RecordingControls::Row;

// What the panel shows, in one comparable line per element.
struct Panel {
    std::string title;
    bool grey;
    bool preparing;
    Row row;
    bool rowEnabled;
    Controls::Button pause;
    Controls::Button mute;
    Controls::Meter microphone;
    Controls::Meter meeting;

    // The defaulted comparison checks every field at once, so a failing case shows the whole
    // differing panel.
    bool operator==(const Panel&) const = default;
};

// Gathers the output of every panel function for one state, so a single comparison covers all of
// them.
Panel panelOf(const Controls::State& state) {
    return {Controls::title(state),          Controls::dotIsGrey(state),   Controls::showsPreparing(state),
            Controls::row(state),            Controls::rowEnabled(state),  Controls::pauseButton(state),
            Controls::muteButton(state),     Controls::microphoneMeter(state), Controls::meetingMeter(state)};
}

TEST(RecordingControls, FollowTheRecordersFlags) {
    // Designated initialisers leave every unnamed flag at its default. The meters expect each
    // source's level and saved-until value: 0.5 and 20 for the microphone, 0.25 and 10 for the
    // meeting sound.
    const Controls::State recording{.isRecording = true, .hasCapture = true, .microphoneLevel = 0.5,
                                    .meetingLevel = 0.25, .microphoneSavedUntil = 20, .meetingSavedUntil = 10};
    const Controls::Button pause{"Pause", Icon::pause, true};
    const Controls::Button mute{"Stummschalten", Icon::micSlash, true};
    const Controls::Meter microphone{"Mikrofon", Icon::mic, 0.5, 20, false, false};
    const Controls::Meter meeting{"Meeting-Ton", Icon::speaker, 0.25, 10, false, false};

    Controls::State paused = recording;
    paused.isPaused = true;
    Controls::State muted = recording;
    muted.isMuted = true;
    Controls::State withoutMicrophone = recording;
    withoutMicrophone.microphoneEnabled = false;
    Controls::State withoutMeetingSound = recording;
    withoutMeetingSound.meetingEnabled = false;
    // Busy only disables the row; the titles, buttons and meters stay as while recording.
    Controls::State busy = recording;
    busy.isBusy = true;
    // Starting without a capture shows the preparing indicator and no row, and both meters read 0.
    const Controls::State preparing{.isBusy = true, .isStarting = true};
    // A capture without a running recording is a stop that failed: the row offers retryStop, while
    // mute and the meter still follow isMuted.
    const Controls::State failedStop{.isMuted = true, .hasCapture = true};
    Controls::State failedWhilePaused = failedStop;
    failedWhilePaused.isPaused = true;

    // Each row expects the effect of a single flag changed from the recording state, or one of the
    // failure or start states.
    const struct {
        const char* name;
        Controls::State state;
        Panel panel;
    } cases[] = {
        {"recording", recording, {"Aufnahme läuft", false, false, Row::recording, true, pause, mute, microphone, meeting}},
        {"paused", paused,
         {"Aufnahme pausiert", true, false, Row::recording, true, {"Fortsetzen", Icon::play, true}, mute, microphone, meeting}},
        {"muted", muted,
         {"Aufnahme läuft", false, false, Row::recording, true, pause, {"Mikrofon an", Icon::mic, true},
          {"Mikrofon", Icon::micSlash, 0.5, 20, true, false}, meeting}},
        {"microphone off", withoutMicrophone,
         {"Aufnahme läuft", false, false, Row::recording, true, pause, {"Stummschalten", Icon::micSlash, false},
          {"Mikrofon", Icon::mic, 0.5, 20, false, true}, meeting}},
        {"no meeting sound", withoutMeetingSound,
         {"Aufnahme läuft", false, false, Row::recording, true, pause, mute, microphone,
          {"Meeting-Ton", Icon::speaker, 0.25, 10, false, true}}},
        {"busy", busy, {"Aufnahme läuft", false, false, Row::recording, false, pause, mute, microphone, meeting}},
        {"preparing", preparing,
         {"Aufnahme vorbereiten", false, true, Row::nothing, false, pause, mute,
          {"Mikrofon", Icon::mic, 0, 0, false, false}, {"Meeting-Ton", Icon::speaker, 0, 0, false, false}}},
        {"stop failed", failedStop,
         {"Aufnahme vorbereiten", false, false, Row::retryStop, true, pause, {"Mikrofon an", Icon::mic, true},
          {"Mikrofon", Icon::micSlash, 0, 0, true, false}, {"Meeting-Ton", Icon::speaker, 0, 0, false, false}}},
        {"stop failed while paused", failedWhilePaused,
         {"Aufnahme pausiert", true, false, Row::retryStop, true, {"Fortsetzen", Icon::play, true},
          {"Mikrofon an", Icon::mic, true}, {"Mikrofon", Icon::micSlash, 0, 0, true, false},
          {"Meeting-Ton", Icon::speaker, 0, 0, false, false}}},
    };
    for (const auto& each : cases) EXPECT_EQ(panelOf(each.state), each.panel) << each.name;

    // The same word is used for 0, 1 and 1234 chunks, and the count has no thousands separator.
    for (const auto& [count, text] : {std::pair{0, "0 Abschnitte gesichert"}, std::pair{1, "1 Abschnitte gesichert"},
                                      std::pair{1234, "1234 Abschnitte gesichert"}}) {
        EXPECT_EQ(Controls::chunkText({.chunkCount = count}), text);
    }
}

TEST(RecordingControls, FollowARecordingThroughPauseMuteAFailedStopAndItsRetry) {
    RecorderHarness harness;
    auto& model = RecordingSteps::ready(harness);
    // The system default microphone, so both inputs are on.
    model.sources().setSelectedMicrophone("");
    // Held answers keep the start pending, so the preparing panel can be observed.
    harness.capturesAnswerAtOnce = false;
    model.recording().start();
    ASSERT_TRUE(harness.runUntil([&] { return harness.capture() != nullptr; }));
    // The preview captures are answered here, so the recording capture is left as the only one
    // waiting.
    RecordingSteps::answerPreviews(harness);
    // Rebuilt for each check from the current view model; when no library entry matches the active
    // session, the chunk count is 0.
    const auto stateNow = [&] {
        const Uuid meeting = model.recording().activeSessionID().value_or(Uuid());
        const MeetingEntry* entry = model.libraryState().meeting(meeting);
        return Controls::State::of(model, entry ? entry->chunkCount : 0);
    };
    EXPECT_EQ(Controls::title(stateNow()), "Aufnahme vorbereiten");
    EXPECT_TRUE(Controls::showsPreparing(stateNow()));
    EXPECT_FALSE(Controls::rowEnabled(stateNow()));

    FakeRecordingCapture& capture = *harness.capture();
    RecordingSteps::answerAll(harness, capture);
    capture.answerAtOnce = true;
    ASSERT_TRUE(model.recording().isRecording());
    // One commit per source gives 2 saved chunks; the microphone meter shows 10 as its saved-until
    // value.
    capture.commit(AudioSource::microphone, 0, 10);
    capture.commit(AudioSource::meeting, 0, 10);
    harness.main.runUntilIdle();
    EXPECT_EQ(panelOf(stateNow()).title, "Aufnahme läuft");
    EXPECT_FALSE(Controls::showsPreparing(stateNow()));
    EXPECT_EQ(Controls::chunkText(stateNow()), "2 Abschnitte gesichert");
    EXPECT_EQ(Controls::microphoneMeter(stateNow()).saved, 10);

    // Each toggle runs to completion; pausing twice returns to recording before mute is toggled.
    RecordingSteps::toggle(harness, &RecordingSession::togglePause);
    EXPECT_EQ(Controls::title(stateNow()), "Aufnahme pausiert");
    EXPECT_EQ(Controls::pauseButton(stateNow()).title, "Fortsetzen");
    RecordingSteps::toggle(harness, &RecordingSession::togglePause);
    RecordingSteps::toggle(harness, &RecordingSession::toggleMute);
    EXPECT_EQ(Controls::muteButton(stateNow()).title, "Mikrofon an");
    EXPECT_TRUE(Controls::microphoneMeter(stateNow()).muted);

    // The system does not confirm the stop: the capture stays, and the panel offers the retry.
    capture.answerAtOnce = false;
    model.recording().stop();
    // While the stop is pending the row is disabled.
    EXPECT_FALSE(Controls::rowEnabled(stateNow()));
    harness.main.advance(5s);
    capture.answer(std::make_exception_ptr(AudioDeadlineError("Beenden wurde nicht bestätigt.")));
    harness.main.runUntilIdle();
    EXPECT_EQ(Controls::row(stateNow()), Row::retryStop);
    EXPECT_EQ(Controls::title(stateNow()), "Aufnahme vorbereiten");
    EXPECT_TRUE(Controls::rowEnabled(stateNow()));

    capture.answerAtOnce = true;
    // The retry with immediate answers ends the session and clears the row.
    EXPECT_TRUE(RecordingSteps::stop(harness));
    EXPECT_EQ(model.recording().activeSessionID(), std::nullopt);
    EXPECT_EQ(Controls::row(stateNow()), Row::nothing);
}

}  // namespace
}  // namespace varnelo::test
