/*
 * Tests what the recorder view model publishes: each setter announces only its own change group,
 * and only when the value really changes; the track line counts the chosen inputs; start and
 * preview are offered only in fitting situations; and elapsed time reads as hours, minutes and
 * seconds. Each test builds a fresh model through RecorderHarness. ChangeCounter subscribes to all
 * ten groups and hands back the counts since its last read. Each Situation row changes a ready
 * model before canStart and canPreview are read.
 */
#include "support/app/RecorderHarness.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "VarneloApp/support/DurationText.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

namespace varnelo::test {
namespace {

// Every group the counter listens to, so an announcement in a group a test did not expect still
// shows up in the counts.
constexpr RecorderChange allGroups[] = {
    RecorderChange::sources,  RecorderChange::newMeeting, RecorderChange::recording, RecorderChange::meters,
    RecorderChange::messages, RecorderChange::library,    RecorderChange::drafts,    RecorderChange::storage,
    RecorderChange::processing, RecorderChange::preview,
};

// How often each group announced a change.
class ChangeCounter {
public:
    // Each callback captures this, so the counter must stay alive while its subscriptions can
    // fire.
    explicit ChangeCounter(RecorderViewModel& model) {
        for (const RecorderChange group : allGroups) {
            subscriptions_.push_back(model.observe(group, [this, group] { ++counts_[group]; }));
        }
    }
    // Hands back the counts since the previous call and starts again from empty. A group that
    // never fired is absent rather than zero, so an empty map means no announcement at all.
    std::map<RecorderChange, int> taken() { return std::exchange(counts_, {}); }

private:
    std::map<RecorderChange, int> counts_;
    std::vector<ChangeObservers::Subscription> subscriptions_;
};

TEST(RecorderPublishedState, EachSetterAnnouncesItsOwnGroupOnlyWhenTheValueChanges) {
    RecorderHarness harness;
    auto& model = harness.make();
    ChangeCounter changes(model);
    MeetingMetadata metadata;
    metadata.participants = {"Anna"};
    const Uuid project = Uuid::random();

    struct Case {
        const char* name;
        std::function<void()> set;
        RecorderChange group;
    };
    const Case cases[] = {
        {"selectedApplication", [&] { model.sources().setSelectedApplication(4711); }, RecorderChange::sources},
        {"selectedMicrophone", [&] { model.sources().setSelectedMicrophone("usb-mikrofon"); }, RecorderChange::sources},
        {"meetingTitle", [&] { model.newMeeting().setMeetingTitle("Planung"); }, RecorderChange::newMeeting},
        {"consentConfirmed", [&] { model.newMeeting().setConsentConfirmed(true); }, RecorderChange::newMeeting},
        {"newMeetingMetadata", [&] { model.newMeeting().setNewMeetingMetadata(metadata); }, RecorderChange::newMeeting},
        {"selectedProjectID", [&] { model.newMeeting().setSelectedProjectID(project); }, RecorderChange::newMeeting},
        {"previewSuppressed", [&] { model.recording().setPreviewSuppressed(true); }, RecorderChange::recording},
        {"status", [&] { model.setStatus("Bereit."); }, RecorderChange::messages},
        {"summaryDraft", [&] { model.drafts().setSummaryDraft(project, "Kurz bitte"); }, RecorderChange::drafts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        // The whole map is compared, so this fails if the setter also announced some other group
        // or announced its own group twice.
        EXPECT_EQ(changes.taken(), (std::map<RecorderChange, int>{{c.group, 1}}));
        // The same value again is no change.
        c.set();
        EXPECT_EQ(changes.taken(), (std::map<RecorderChange, int>{}));
    }
    EXPECT_EQ(model.sources().selectedApplication(), 4711);
    EXPECT_EQ(model.sources().selectedMicrophone(), "usb-mikrofon");
    EXPECT_EQ(model.newMeeting().meetingTitle(), "Planung");
    EXPECT_TRUE(model.newMeeting().consentConfirmed());
    EXPECT_EQ(model.newMeeting().newMeetingMetadata(), metadata);
    EXPECT_EQ(model.newMeeting().selectedProjectID(), project);
    EXPECT_TRUE(model.recording().previewSuppressed());
    EXPECT_EQ(model.status(), "Bereit.");
    // The second call of each setter ran with the same value, so these confirm the value from the
    // first call stuck.
    EXPECT_EQ(model.drafts().summaryDrafts().at(project), "Kurz bitte");

    // Dismissing messages: only when there is one.
    harness.applicationsError = std::make_exception_ptr(MeetingError::invalidData("Kein Soundserver."));
    // A failing application listing sets the error message, which gives clearErrorMessage
    // something to dismiss.
    ASSERT_TRUE(harness.refreshSources());
    // Drops the announcements the refresh made, so only the clearing calls below are counted.
    changes.taken();
    model.clearErrorMessage();
    model.clearErrorMessage();
    model.clearWarning();
    // Two clears and a clearWarning with no warning set come to one messages announcement: only
    // the first clear changed anything.
    EXPECT_EQ(changes.taken(), (std::map<RecorderChange, int>{{RecorderChange::messages, 1}}));
    EXPECT_EQ(model.errorMessage(), std::nullopt);
}

TEST(RecorderPublishedState, TheTrackLineCountsTheChosenInputs) {
    RecorderHarness harness;
    auto& model = harness.make();
    struct Case {
        std::int32_t application;
        std::string microphone;
        std::string text;
    };
    // Only 0 as the application and the audio-off microphone take away a track. With -1 and an
    // empty microphone, the line still counts both tracks, and turning both off asks for an input
    // instead.
    const Case cases[] = {
        {-1, "", "Zwei Tonspuren · lokal gespeichert"},
        {4711, "usb-mikrofon", "Zwei Tonspuren · lokal gespeichert"},
        {0, "", "Eine Tonspur · lokal gespeichert"},
        {-1, "local.varnelo.audio-off", "Eine Tonspur · lokal gespeichert"},
        {0, "local.varnelo.audio-off", "Mindestens einen Toneingang auswählen"},
    };
    for (const Case& c : cases) {
        model.sources().setSelectedApplication(c.application);
        model.sources().setSelectedMicrophone(c.microphone);
        EXPECT_EQ(model.sources().trackDescription(), c.text) << c.application << " " << c.microphone;
    }
}

// The states a test can put a fresh view model in; each is a difference from a model that may
// start and preview (storage open, sources listed, consent given, both inputs chosen).
struct Situation {
    // Shown by SCOPED_TRACE so a failing row can be identified.
    const char* name;
    // Runs after the model has listed its sources and consent is given; it changes only what makes
    // this row different from ready.
    std::function<void(RecorderHarness&)> arrange;
    bool canStart;
    bool canPreview;
};

// Starts a preview whose capture never answers on its own, then lets the fake clock run until the
// preview locks itself.
void hangPreviewUntilRestartIsRequired(RecorderHarness& harness) {
    auto& preview = harness.model().preview();
    preview.configure(true, -1, "");
    harness.main.runUntilIdle();
    ASSERT_FALSE(harness.previewCaptures.empty());
    // The hanging start holds sound-server streams, so the preview locks itself for good.
    harness.previewCaptures.back()->active = true;
    // Eleven seconds on the fake clock is enough for requiresRestart to become true, as the
    // assertion after it checks.
    harness.main.advance(std::chrono::seconds(11));
    ASSERT_TRUE(preview.requiresRestart());
    // The hung calls end late; the preview stays locked.
    while (harness.previewCaptures.back()->answer()) harness.main.runUntilIdle();
    harness.main.advance(std::chrono::seconds(11));
    ASSERT_TRUE(preview.requiresRestart());
}

TEST(RecorderPublishedState, StartAndPreviewAreOfferedOnlyInTheRightSituations) {
    const Situation situations[] = {
        {"ready", [](RecorderHarness&) {}, true, true},
        {"no consent", [](RecorderHarness& h) { h.model().newMeeting().setConsentConfirmed(false); }, false, true},
        {"no input",
         [](RecorderHarness& h) {
             h.model().sources().setSelectedApplication(0);
             h.model().sources().setSelectedMicrophone("local.varnelo.audio-off");
         },
         false, true},
        {"only the microphone", [](RecorderHarness& h) { h.model().sources().setSelectedApplication(0); }, true, true},
        {"preview suppressed", [](RecorderHarness& h) { h.model().recording().setPreviewSuppressed(true); }, true,
         false},
        {"busy with a refresh", [](RecorderHarness& h) { h.model().sources().refreshSources(); }, false, false},
        {"preview requires a restart", hangPreviewUntilRestartIsRequired, false, false},
    };
    for (const Situation& s : situations) {
        SCOPED_TRACE(s.name);
        RecorderHarness harness;
        // Preview captures stay pending until answered, which the restart row relies on; other
        // rows never answer them.
        harness.previewCapturesAnswerAtOnce = false;
        auto& model = harness.make();
        // Every row starts from listed sources, since without them preview is never offered.
        ASSERT_TRUE(harness.refreshSources());
        model.newMeeting().setConsentConfirmed(true);
        s.arrange(harness);
        EXPECT_EQ(model.recording().canStart(), s.canStart);
        EXPECT_EQ(model.recording().canPreview(), s.canPreview);
    }
}

TEST(RecorderPublishedState, WithoutStorageOrLibraryNothingStartsAndWithoutListedSourcesNothingPreviews) {
    // Made first so it holds the lock on its data folder; the last row points a second model at
    // that folder.
    RecorderHarness otherApp;
    otherApp.make();
    struct Case {
        const char* name;
        // Prepares the data folder and names it.
        std::function<std::filesystem::path(const RecorderHarness&)> folder;
        bool refresh;
        bool canStart;
        bool canPreview;
    };
    const Case cases[] = {
        {"sources not listed yet", [](const RecorderHarness& h) { return h.dataFolder(); }, false, true, false},
        {"library damaged",
         [](const RecorderHarness& h) {
             std::filesystem::create_directories(h.dataFolder());
             std::ofstream(h.dataFolder() / "library.json") << "{";
             return h.dataFolder();
         },
         true, false, false},
        {"folder locked by another app", [&](const RecorderHarness&) { return otherApp.dataFolder(); }, true, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderHarness harness;
        auto& model = harness.make(c.folder(harness));
        // The damaged and locked rows do refresh, so their missing preview comes from storage and
        // not from unlisted sources.
        if (c.refresh) {
            ASSERT_TRUE(harness.refreshSources());
        }
        model.newMeeting().setConsentConfirmed(true);
        EXPECT_EQ(model.recording().canStart(), c.canStart);
        EXPECT_EQ(model.recording().canPreview(), c.canPreview);
    }
}

TEST(RecorderPublishedState, TimeShowsWholeSecondsAsHoursMinutesAndSeconds) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // Only whole seconds count: 3725.9 becomes 3725 = 3600 + 2·60 + 5, so "01:02:05"; 59.999 stays
    // in second 59; negative input shows as zero.
    const std::pair<double, const char*> cases[] = {
        {0, "00:00:00"},
        {3725.9, "01:02:05"},
        {59.999, "00:00:59"},
        {3600, "01:00:00"},
        {360000, "100:00:00"},
        {-3, "00:00:00"},
        {-0.5, "00:00:00"},
        // Huge but representable: hours have as many digits as they need.
        {9e18, "2500000000000000:00:00"},
        // Beyond a 64-bit count of seconds, and not a number at all: shown as zero, never a crash.
        {std::ldexp(1.0, 63), "00:00:00"},
        {1e300, "00:00:00"},
        {infinity, "00:00:00"},
        {-infinity, "00:00:00"},
        {std::numeric_limits<double>::quiet_NaN(), "00:00:00"},
    };
    for (const auto& [seconds, text] : cases) {
        // 9e18 seconds / 3600 = 2.5e15 hours, written in full. 2^63 is one past the largest signed
        // 64-bit value, so it and everything larger, infinite or NaN fall back to zero.
        EXPECT_EQ(durationText(seconds), text) << seconds;
    }
}

}  // namespace
}  // namespace varnelo::test
