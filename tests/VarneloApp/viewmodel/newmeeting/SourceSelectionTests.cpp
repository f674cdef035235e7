/*
 * Tests the SourceSelection part of the new-meeting screen. It covers how the application,
 * microphone and project pickers are built, which hints, meters and status lines follow the chosen
 * inputs, and when the level preview starts a fresh capture. The Screen helper sets up a harness
 * with two fixed microphones and optional running applications and library content, then
 * constructs NewMeeting over it. startsAfter counts the preview captures created by an action once
 * the main queue has settled, since each preview start makes a capture of its own.
 */
#include "support/app/RecorderHarness.hpp"

#include "VarneloApp/viewmodel/newmeeting/NewMeeting.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace varnelo::test {
namespace {

using testing::ElementsAre;

constexpr const char* microphoneOff = "local.varnelo.audio-off";

// The first field is the application id: picker values and the fake's start calls use it, so zoom
// shows up as "start 202 …".
const CaptureApplication firefox{101, "Firefox", "firefox"};
const CaptureApplication zoom{202, "Zoom", "zoom"};
const CaptureApplication editor{303, "Texteditor", "gedit"};
const CaptureApplication chromium{404, "Chromium", "chromium"};

// The new-meeting screen's rules over a view model whose sources were listed once.
struct Screen {
    // Running applications and microphones are given before make(), so a later refreshSources()
    // lists them.
    explicit Screen(std::vector<CaptureApplication> running = {},
                    const std::function<void(LibrarySnapshot&)>& library = {}) {
        harness.runningApplications = std::move(running);
        harness.microphones.list = {{"usb-headset", "USB-Headset"}, {"laptop", "Eingebautes Mikrofon"}};
        if (library) harness.seedLibrary(library);
        harness.make();
        // The screen needs the finished view model; the optional lets a test destroy it while the
        // harness lives on.
        screen.emplace(harness.model(), harness.main);
    }

    RecorderViewModel& model() { return harness.model(); }
    SourceSelection& sources() { return screen->sources(); }
    // Runs the preview's transitions (the fake captures answer at once).
    void settle() { harness.main.runUntilIdle(); }

    RecorderHarness harness;
    std::optional<NewMeeting> screen;
};

// How many preview captures were started for `action` and what followed from it on the main
// thread: every start of the level preview makes a capture of its own.
std::size_t startsAfter(Screen& screen, const std::function<void()>& action) {
    const std::size_t before = screen.harness.previewCaptures.size();
    action();
    screen.settle();
    // The count before the action is subtracted, so earlier captures are not counted.
    return screen.harness.previewCaptures.size() - before;
}

std::string lastStart(Screen& screen) {
    const auto& captures = screen.harness.previewCaptures;
    // Yields the first call recorded by the newest preview capture, or "" when there is none.
    return captures.empty() || captures.back()->calls.empty() ? "" : captures.back()->calls.front();
}

template <class Value>
std::vector<std::string> textsOf(const std::vector<PickerEntry<Value>>& entries) {
    std::vector<std::string> texts;
    // Section headings get a "## " prefix, so they can be told from entries in one list of
    // strings.
    for (const auto& entry : entries) texts.push_back(entry.section ? "## " + entry.text : entry.text);
    return texts;
}

TEST(SourceSelection, TheApplicationPickerGroupsApplicationsByKindAndLeavesOutEmptyGroups) {
    Screen screen({firefox, zoom, editor, chromium});
    ASSERT_TRUE(screen.harness.refreshSources());
    const auto entries = screen.sources().applicationEntries();
    // After the two fixed entries come the Browser, Meeting-Apps and other groups, each in the
    // order the applications were running. That puts Firefox at index 3 and Zoom at index 6.
    EXPECT_THAT(textsOf(entries), ElementsAre("Aus", "Gesamter Systemton", "## Browser", "Firefox", "Chromium",
                                              "## Meeting-Apps", "Zoom", "## Weitere Anwendungen", "Texteditor"));
    EXPECT_EQ(entries[0].value, 0);
    EXPECT_EQ(entries[1].value, -1);
    EXPECT_EQ(entries[3].value, firefox.id);
    EXPECT_EQ(entries[6].value, zoom.id);

    Screen onlyEditor({editor});
    ASSERT_TRUE(onlyEditor.harness.refreshSources());
    EXPECT_THAT(textsOf(onlyEditor.sources().applicationEntries()),
                ElementsAre("Aus", "Gesamter Systemton", "## Weitere Anwendungen", "Texteditor"));
    // Without refreshSources() neither applications nor the harness's microphones appear, only the
    // fixed entries.
    Screen none;
    EXPECT_THAT(textsOf(none.sources().applicationEntries()), ElementsAre("Aus", "Gesamter Systemton"));
    EXPECT_THAT(textsOf(none.sources().microphoneEntries()), ElementsAre("Aus", "Systemstandard"));
    EXPECT_EQ(none.sources().microphoneEntries()[0].value, microphoneOff);
    EXPECT_EQ(none.sources().microphoneEntries()[1].value, "");
}

TEST(SourceSelection, TheMicrophoneAndProjectPickersBeginWithTheirFixedEntries) {
    const Uuid kunden = Uuid::random();
    Screen screen({}, [&](LibrarySnapshot& snapshot) { snapshot.projects = {{kunden, "Kunden"}}; });
    ASSERT_TRUE(screen.harness.refreshSources());
    EXPECT_THAT(textsOf(screen.sources().microphoneEntries()),
                ElementsAre("Aus", "Systemstandard", "USB-Headset", "Eingebautes Mikrofon"));
    // The listed microphones follow the two fixed entries, so the first one sits at index 2.
    EXPECT_EQ(screen.sources().microphoneEntries()[2].value, "usb-headset");
    const auto projects = screen.sources().projectEntries();
    EXPECT_THAT(textsOf(projects), ElementsAre("Ohne Projekt", "Kunden"));
    // "Ohne Projekt" carries no project id.
    EXPECT_EQ(projects[0].value, std::nullopt);
    EXPECT_EQ(projects[1].value, kunden);
}

TEST(SourceSelection, HintsMetersAndTheStatusLineFollowTheChosenInputs) {
    Screen screen;
    SourceSelection& sources = screen.sources();
    struct Case {
        std::int32_t application;
        std::string microphone;
        bool wholeSystemHint;
        bool inPersonHint;
        std::string microphoneMeter;
        std::string meetingMeter;
        std::string trackDescription;
    };
    // The whole system sound gives two tracks and its own hint. The application off with a
    // microphone gives the in-person hint and one track. Both off asks for an input instead of a
    // track count.
    const Case cases[] = {
        {-1, "", true, false, "Mikrofon", "Meeting-Ton", "Zwei Tonspuren · lokal gespeichert"},
        {0, "", false, true, "Mikrofon", "Meeting-Ton · Aus", "Eine Tonspur · lokal gespeichert"},
        {zoom.id, microphoneOff, false, false, "Mikrofon · Aus", "Meeting-Ton", "Eine Tonspur · lokal gespeichert"},
        {0, microphoneOff, false, false, "Mikrofon · Aus", "Meeting-Ton · Aus", "Mindestens einen Toneingang auswählen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trackDescription + " / " + c.microphone);
        screen.model().sources().setSelectedApplication(c.application);
        screen.model().sources().setSelectedMicrophone(c.microphone);
        EXPECT_EQ(sources.showsWholeSystemHint(), c.wholeSystemHint);
        EXPECT_EQ(sources.showsInPersonHint(), c.inPersonHint);
        EXPECT_EQ(sources.microphoneMeter().title, c.microphoneMeter);
        EXPECT_EQ(sources.meetingMeter().title, c.meetingMeter);
        EXPECT_EQ(screen.model().sources().trackDescription(), c.trackDescription);
    }
    // Both off: the status says so, whatever the preview does.
    EXPECT_EQ(sources.previewStatus(), "Beide Toneingänge sind aus.");
    // A preview transition is started, but the both-off status still wins over it.
    screen.model().preview().configure(true, 0, microphoneOff);
    EXPECT_TRUE(screen.model().preview().isTransitioning());
    EXPECT_EQ(sources.previewStatus(), "Beide Toneingänge sind aus.");
    screen.settle();

    screen.model().sources().setSelectedApplication(-1);
    screen.model().sources().setSelectedMicrophone("");
    EXPECT_EQ(sources.previewStatus(), "Die Pegelvorschau startet automatisch mit der gewählten Quelle.");
    screen.model().recording().setPreviewSuppressed(true);
    // A suppressed preview points to a refresh of the sources.
    EXPECT_EQ(sources.previewStatus(), "Vorschau beendet. Mit „Quellen aktualisieren“ erneut starten.");
    // Configuring while suppressed still enters a transition, which locks the pickers and shows
    // the setup row.
    screen.model().preview().configure(true, -1, "");
    EXPECT_EQ(sources.previewStatus(), "Audioquelle wird vorbereitet oder beendet …");
    EXPECT_TRUE(sources.showsSetupRow());
    EXPECT_EQ(sources.setupText(), "Audioquelle wird vorbereitet …");
    EXPECT_FALSE(sources.pickersEnabled());
    screen.settle();
    screen.model().recording().setPreviewSuppressed(false);
    // Lifting the suppression after the transition settled leaves the preview running and the
    // pickers enabled.
    ASSERT_TRUE(screen.model().preview().isRunning());
    EXPECT_EQ(sources.previewStatus(), "Pegelvorschau aktiv. Audio wird weder gespeichert noch transkribiert.");
    EXPECT_FALSE(sources.showsSetupRow());
    EXPECT_TRUE(sources.pickersEnabled());

    // A level arrives from the preview's capture: the meter of an input that is on shows it.
    screen.harness.previewCaptures.back()->emit(CaptureEvent::level(AudioSource::microphone, 0.4));
    screen.settle();
    EXPECT_DOUBLE_EQ(sources.microphoneMeter().level, 0.4);
    screen.model().sources().setSelectedMicrophone(microphoneOff);
    // An input that is off shows level 0, whatever level last arrived.
    EXPECT_EQ(sources.microphoneMeter(), (PreviewMeter{"Mikrofon · Aus", 0}));
}

TEST(SourceSelection, ThePreviewStartsWhenTheScreenAppearsAndOnceForEveryChangeOfSources) {
    Screen screen({zoom});
    ASSERT_TRUE(screen.harness.refreshSources());
    SourceSelection& sources = screen.sources();
    auto& model = screen.model();

    // The first start uses whole system sound; each recorded call carries the application id and
    // the microphone.
    EXPECT_EQ(startsAfter(screen, [&] { screen.screen->appear(); }), 1u);
    ASSERT_TRUE(model.preview().isRunning());
    EXPECT_EQ(lastStart(screen), "start -1 -");

    EXPECT_EQ(startsAfter(screen, [&] { sources.chooseApplication(zoom.id); }), 1u);
    EXPECT_EQ(lastStart(screen), "start 202 -");
    // Each change stops the running capture before a new one starts.
    EXPECT_THAT(screen.harness.previewCaptures.at(0)->calls, ElementsAre("start -1 -", "stop"));
    EXPECT_EQ(startsAfter(screen, [&] { sources.chooseMicrophone("usb-headset"); }), 1u);
    EXPECT_EQ(lastStart(screen), "start 202 usb-headset");
    // The same choice again, or another project: nothing to do.
    EXPECT_EQ(startsAfter(screen, [&] { sources.chooseMicrophone("usb-headset"); }), 0u);
    // A project is not an audio source, so choosing one starts no preview.
    EXPECT_EQ(startsAfter(screen, [&] { sources.chooseProject(Uuid::random()); }), 0u);
    // Both sources in one go: one start.
    EXPECT_EQ(startsAfter(screen, [&] {
                  // Both choices fall within one action before the queue settles, so they lead to
                  // a single start.
                  sources.chooseApplication(-1);
                  sources.chooseMicrophone("laptop");
              }),
              1u);
    EXPECT_EQ(lastStart(screen), "start -1 laptop");

    // A suppressed preview: a change of sources lifts the suppression, which allows previewing
    // again, and the preview starts once for both.
    model.recording().setPreviewSuppressed(true);
    EXPECT_FALSE(model.recording().canPreview());
    // Changing a source while suppressed both lifts the suppression and starts one preview.
    EXPECT_EQ(startsAfter(screen, [&] { sources.chooseApplication(zoom.id); }), 1u);
    EXPECT_FALSE(model.recording().previewSuppressed());

    // A refresh lifts a suppression too, but keeps the view model busy while it lists the
    // sources: the preview starts once, when it is done.
    model.recording().setPreviewSuppressed(true);
    // The preview waits until the refresh has finished listing the sources, and then starts once.
    EXPECT_EQ(startsAfter(screen, [&] { ASSERT_TRUE(screen.harness.refreshSources()); }), 1u);
    EXPECT_TRUE(model.preview().isRunning());
    EXPECT_EQ(model.errorMessage(), std::nullopt);
}

TEST(SourceSelection, NothingIsFollowedBeforeTheScreenAppearsOrAfterItWentAway) {
    Screen screen({zoom});
    ASSERT_TRUE(screen.harness.refreshSources());
    // Before appear() the screen does not follow source choices.
    EXPECT_EQ(startsAfter(screen, [&] { screen.sources().chooseApplication(zoom.id); }), 0u);

    EXPECT_EQ(startsAfter(screen, [&] { screen.screen->appear(); }), 1u);
    ASSERT_TRUE(screen.model().preview().isRunning());
    // Going away switches the preview off and stops following the choices.
    EXPECT_EQ(startsAfter(screen, [&] { screen.screen->disappear(); }), 0u);
    // Disappearing both stops the preview and disables it.
    EXPECT_FALSE(screen.model().preview().isRunning());
    EXPECT_FALSE(screen.model().preview().isEnabled());
    EXPECT_EQ(startsAfter(screen, [&] { screen.sources().chooseApplication(-1); }), 0u);
    // And the screen gone for good: what was posted for it does nothing.
    screen.screen->appear();
    screen.sources().chooseApplication(zoom.id);
    // The screen is destroyed with work still posted for it; settling afterwards must run that
    // work harmlessly.
    screen.screen.reset();
    screen.settle();
}

}  // namespace
}  // namespace varnelo::test
