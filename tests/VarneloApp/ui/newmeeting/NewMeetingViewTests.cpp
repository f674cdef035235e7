/*
 * These tests drive the new-meeting screen through its widgets and check that the view model and
 * the widgets follow each other both ways. ShownScreen gives a RecorderHarness one running
 * application (pid 4711, "Zoom") and one microphone. It lists the sources once, then shows a
 * NewMeetingView over the harness's model. ScreenOnTheSoundServer instead wires the app's own
 * application lister, microphone enumerator and level-preview captures to a private SoundServer,
 * and leaves creating the view to the test. The helpers read a picker's item texts, find an item
 * by its data and pick an item the way a user would.
 */
#include "support/app/RecorderHarness.hpp"

#include "VarneloApp/capture/CaptureEnvironment.hpp"
#include "VarneloApp/capture/CaptureService.hpp"
#include "VarneloApp/capture/PulseMicrophoneEnumerator.hpp"
#include "VarneloApp/ui/parts/AudioLevelBar.hpp"
#include "VarneloApp/ui/newmeeting/AudioSetupControls.hpp"
#include "VarneloApp/ui/newmeeting/NewMeetingView.hpp"
#include "VarneloApp/ui/newmeeting/PreviewMeterView.hpp"
#include "VarneloApp/ui/parts/QuietPanel.hpp"
#include "VarneloApp/ui/newmeeting/SourceSelectionView.hpp"
#include "VarneloApp/ui/parts/StatusNotice.hpp"
#include "support/SoundServer.hpp"
#include "support/widgets/WidgetTesting.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <functional>
#include <memory>
#include <thread>

namespace varnelo::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

// The value the view model reports as the selected microphone once "Aus" is picked in the
// microphone picker.
constexpr const char* microphoneOff = "local.varnelo.audio-off";

std::vector<std::string> itemsOf(const QComboBox& combo) {
    std::vector<std::string> items;
    // Every item's text in order, section titles and disabled entries included, so a test can
    // compare the whole list at once.
    for (int item = 0; item < combo.count(); ++item) items.push_back(combo.itemText(item).toStdString());
    return items;
}

// Returns -1 when no item carries the value, which the sound-server test uses to keep polling
// until an application appears.
int itemWithData(const QComboBox& combo, const QVariant& value) { return combo.findData(value); }

void choose(QComboBox& combo, int item) {
    combo.setCurrentIndex(item);
    // setCurrentIndex emits currentIndexChanged but not activated, and activated is the user's
    // signal, so it is emitted by hand to make the view react as it would to a real pick.
    Q_EMIT combo.activated(item);
}

// The new-meeting screen alone, over a view model whose sources were listed once.
struct ShownScreen {
    // The defaults are set before prepare runs, so prepare can replace them or write files into
    // the data folder before make() builds the model from them.
    explicit ShownScreen(const std::function<void(RecorderHarness&)>& prepare = {}) {
        application();
        harness.runningApplications = {{4711, "Zoom", "zoom"}};
        harness.microphones.list = {{"usb-headset", "USB-Headset"}};
        if (prepare) prepare(harness);
        harness.make();
        // Sources are listed once before the view exists, so the pickers start filled;
        // runUntilIdle then lets queued work settle before any test looks.
        EXPECT_TRUE(harness.refreshSources());
        view = std::make_unique<NewMeetingView>(harness.model(), harness.main);
        view->resize(760, 1300);
        view->show();
        harness.main.runUntilIdle();
    }

    RecorderViewModel& model() { return harness.model(); }

    RecorderHarness harness;
    std::unique_ptr<NewMeetingView> view;
};

TEST(NewMeetingView, StartIsEnabledOnlyWithConsentAndAnInputAndTheTextBesideItSaysWhatIsRecorded) {
    ShownScreen screen;
    NewMeetingView& view = *screen.view;
    SourceSelectionView& sources = *view.sources();
    // Index 2 is the "Meeting-Apps" section title, which the test later proves cannot be chosen;
    // the running application follows it.
    EXPECT_THAT(itemsOf(*sources.applicationPicker()),
                ElementsAre("Aus", "Gesamter Systemton", "Meeting-Apps", "Zoom"));
    EXPECT_THAT(itemsOf(*sources.microphonePicker()), ElementsAre("Aus", "Systemstandard", "USB-Headset"));
    EXPECT_THAT(itemsOf(*sources.projectPicker()), ElementsAre("Ohne Projekt"));
    EXPECT_EQ(sources.applicationPicker()->currentText(), "Gesamter Systemton");
    EXPECT_TRUE(sources.wholeSystemHint()->isVisible());

    EXPECT_FALSE(view.startButton()->isEnabled());
    EXPECT_EQ(view.trackDescription()->text(), "Zwei Tonspuren · lokal gespeichert");
    // x = 8 at half the height lands on the check box near its leading edge, so the click toggles
    // consent as a user's would.
    QTest::mouseClick(view.consent(), Qt::LeftButton, {}, QPoint(8, view.consent()->height() / 2));
    EXPECT_TRUE(screen.model().newMeeting().consentConfirmed());
    EXPECT_TRUE(view.startButton()->isEnabled());

    // Item 0 is "Aus", so the meeting audio is off and only the microphone track remains.
    choose(*sources.applicationPicker(), 0);
    EXPECT_EQ(view.trackDescription()->text(), "Eine Tonspur · lokal gespeichert");
    EXPECT_TRUE(sources.inPersonHint()->isVisible());
    EXPECT_FALSE(sources.wholeSystemHint()->isVisible());
    EXPECT_EQ(sources.meetingMeter()->meter().title, "Meeting-Ton · Aus");
    // With both inputs off, the description asks for an input and start is disabled even though
    // consent is given.
    choose(*sources.microphonePicker(), 0);
    EXPECT_EQ(view.trackDescription()->text(), "Mindestens einen Toneingang auswählen");
    EXPECT_FALSE(view.startButton()->isEnabled());
    EXPECT_EQ(sources.previewStatus()->text(), "Beide Toneingänge sind aus.");
    EXPECT_EQ(screen.model().sources().selectedMicrophone(), microphoneOff);

    // The section title cannot be chosen.
    EXPECT_FALSE(static_cast<bool>(sources.applicationPicker()->model()->flags(sources.applicationPicker()->model()->index(2, 0)) &
                                   Qt::ItemIsEnabled));
    // Zoom is picked by its pid rather than by index; with a meeting input back and consent still
    // given, start is enabled again.
    choose(*sources.applicationPicker(), itemWithData(*sources.applicationPicker(), 4711));
    EXPECT_EQ(screen.model().sources().selectedApplication(), 4711);
    EXPECT_TRUE(view.startButton()->isEnabled());

    // The title is the view model's, both ways.
    QTest::keyClicks(view.titleField(), "Planung");
    EXPECT_EQ(screen.model().newMeeting().meetingTitle(), "Planung");
    // Clearing the title from the view model empties the field, and an empty title does not block
    // start.
    screen.model().newMeeting().setMeetingTitle("");
    EXPECT_EQ(view.titleField()->text(), "");
    EXPECT_TRUE(view.startButton()->isEnabled());
    EXPECT_FALSE(view.retryButton()->isVisible());
}

// A title set through the accessibility interface, as screen readers and input tools do, is the
// view model's and stays while the screen refreshes for the level preview and other changes.
TEST(NewMeetingView, ATitleSetByAScreenReaderReachesTheViewModelAndSurvivesEveryRefresh) {
    ShownScreen screen;
    NewMeetingView& view = *screen.view;
    test::setTextAsScreenReader(*view.titleField(), QStringLiteral("Quartalsplanung"));
    EXPECT_EQ(screen.model().newMeeting().meetingTitle(), "Quartalsplanung");
    for (int refresh = 0; refresh < 5; ++refresh) {
        // Consent alternates true, false, true, false, true, so each pass changes the model and
        // forces the screen to refresh.
        screen.model().newMeeting().setConsentConfirmed(refresh % 2 == 0);
        screen.harness.main.runUntilIdle();
    }
    EXPECT_EQ(view.titleField()->text(), QStringLiteral("Quartalsplanung"));
    EXPECT_EQ(screen.model().newMeeting().meetingTitle(), "Quartalsplanung");
}

TEST(NewMeetingView, WhileBusyTheSetUpIsLockedAndAProgressIndicatorTakesTheDescriptionsPlace) {
    ShownScreen screen;
    NewMeetingView& view = *screen.view;
    screen.model().newMeeting().setConsentConfirmed(true);
    // refreshSources is called without running the loop, so the model stays busy until
    // runUntilIdle below lets the refresh finish.
    screen.model().sources().refreshSources();
    ASSERT_TRUE(screen.model().recording().isBusy());
    EXPECT_TRUE(view.progress()->isVisible());
    EXPECT_FALSE(view.trackDescription()->isVisible());
    EXPECT_FALSE(view.sourcesPanel()->isEnabled());
    EXPECT_FALSE(view.detailsPanel()->isEnabled());
    EXPECT_FALSE(view.consent()->isEnabled());
    EXPECT_FALSE(view.startButton()->isEnabled());
    screen.harness.main.runUntilIdle();
    EXPECT_FALSE(view.progress()->isVisible());
    EXPECT_TRUE(view.trackDescription()->isVisible());
    EXPECT_TRUE(view.sourcesPanel()->isEnabled());
    EXPECT_TRUE(view.consent()->isEnabled());
}

TEST(NewMeetingView, ErrorAndWarningShowAsTwoNoticesTheErrorFirst) {
    ShownScreen calm;
    EXPECT_FALSE(calm.view->errorNotice()->isVisible());
    EXPECT_FALSE(calm.view->warningNotice()->isVisible());

    // A retention setting that cannot be read is a warning; a failed refresh an error.
    ShownScreen screen([](RecorderHarness& harness) {
        // The harness is prepared before make(), so the model finds a retention file that is not
        // JSON when it loads and raises only a warning.
        std::filesystem::create_directories(harness.dataFolder());
        std::ofstream(harness.dataFolder() / "audio-retention.json") << "nicht json";
    });
    NewMeetingView& view = *screen.view;
    ASSERT_TRUE(view.warningNotice()->isVisible());
    EXPECT_FALSE(view.warningNotice()->isError());
    EXPECT_TRUE(view.warningNotice()->text().startsWith("Audioaufbewahrung konnte nicht geladen werden"));
    EXPECT_FALSE(view.errorNotice()->isVisible());
    // The next application listing throws; the refresh call itself still reports true, and the
    // failure shows as the error notice beside the warning.
    screen.harness.applicationsError = std::make_exception_ptr(std::runtime_error("Der Soundserver antwortet nicht."));
    ASSERT_TRUE(screen.harness.refreshSources());
    EXPECT_TRUE(view.errorNotice()->isVisible());
    EXPECT_EQ(view.errorNotice()->text(), "Der Soundserver antwortet nicht.");
    EXPECT_TRUE(view.errorNotice()->isError());
    EXPECT_TRUE(view.warningNotice()->isVisible());
    const QLayout& blocks = *view.errorNotice()->parentWidget()->layout();
    // Both notices share one parent layout, and the error's lower index puts it above the warning.
    EXPECT_LT(blocks.indexOf(view.errorNotice()), blocks.indexOf(view.warningNotice()));
}

TEST(NewMeetingView, ThePreviewRunsWhileTheScreenIsShownAndStopsWhenItGoesAway) {
    ShownScreen screen;
    // The preview starts asynchronously once the screen is shown; this waits up to five seconds
    // for it.
    ASSERT_TRUE(screen.harness.main.runUntil([&] { return screen.model().preview().isRunning(); }, 5s));
    SourceSelectionView& sources = *screen.view->sources();
    EXPECT_EQ(sources.previewStatus()->text(), "Pegelvorschau aktiv. Audio wird weder gespeichert noch transkribiert.");
    // The newest preview capture reports level 0.5 on the meeting source, which the meter shows as
    // 50 percent.
    screen.harness.previewCaptures.back()->emit(CaptureEvent::level(AudioSource::meeting, 0.5));
    screen.harness.main.runUntilIdle();
    EXPECT_DOUBLE_EQ(sources.meetingMeter()->bar()->level(), 0.5);
    EXPECT_EQ(sources.meetingMeter()->bar()->accessibleName(), "Meeting-Ton, Pegel 50 Prozent");

    // Destroying the view must both stop the preview and disable it.
    screen.view.reset();
    screen.harness.main.runUntilIdle();
    EXPECT_FALSE(screen.model().preview().isRunning());
    EXPECT_FALSE(screen.model().preview().isEnabled());
}

// The screen over the app's own listers and level preview on a private sound server.
struct ScreenOnTheSoundServer {
    ScreenOnTheSoundServer() {
        application();
        // The lambda captures this and reads environment only when called, which is after the
        // constructor has initialised every member.
        harness.applicationLister = [this](RecorderViewModel::ApplicationsHandler done) {
            CaptureService::applications(environment, std::move(done));
        };
        harness.microphoneEnumerator = &enumerator;
        harness.levelPreviewCaptures = AudioPreviewController::serviceCaptures(environment);
        harness.make();
    }
    ~ScreenOnTheSoundServer() {
        // The view goes first, then the harness releases while environment, enumerator and server
        // still exist, because members are destroyed only after this body ends.
        view.reset();
        harness.release();
    }

    RecorderHarness harness;
    SoundServer server;
    // Members initialise in declaration order, so harness.main and server.address() are ready
    // here; the message callback ignores everything it gets.
    CaptureEnvironment environment{harness.main, server.address(), [](std::string_view) {}};
    PulseMicrophoneEnumerator enumerator{environment};
    std::unique_ptr<NewMeetingView> view;
};

TEST(NewMeetingViewOnTheSoundServer, APlayingApplicationIsListedInItsGroupAndBothMetersMove) {
    ScreenOnTheSoundServer fixture;
    writeToneFile(fixture.server.folder() / "music.raw", 440, 60);
    writeToneFile(fixture.server.folder() / "voice.raw", 700, 60);
    // The browser plays into the server's default output, which is meeting audio; the voice plays
    // into the microphone input sink, so it reaches the microphone source.
    ChildProcess browser = fixture.server.play("firefox", "Firefox", fixture.server.folder() / "music.raw");
    ChildProcess voice = fixture.server.play("stimme", "Stimme", fixture.server.folder() / "voice.raw",
                                             SoundServer::microphoneInputSink);
    fixture.view = std::make_unique<NewMeetingView>(fixture.harness.model(), fixture.harness.main);
    fixture.view->resize(760, 1300);
    fixture.view->show();
    SourceSelectionView& sources = *fixture.view->sources();

    // The player registers with the server a moment after it starts.
    QComboBox& applications = *sources.applicationPicker();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Polls for up to ten seconds, refreshing every 20 ms, until an item carries the browser's
    // pid.
    while (itemWithData(applications, browser.pid()) < 0 && std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(fixture.harness.refreshSources());
        std::this_thread::sleep_for(20ms);
    }
    const int firefox = itemWithData(applications, browser.pid());
    ASSERT_GE(firefox, 0);
    // The entry right before the application is its group title, "Browser".
    EXPECT_EQ(applications.itemText(firefox - 1), "Browser");
    EXPECT_EQ(applications.itemText(firefox), "Firefox");
    const int microphone = itemWithData(*sources.microphonePicker(), QString::fromLatin1(SoundServer::microphoneSource));
    // Items 0 and 1 are "Aus" and "Systemstandard", so a real microphone appears at index 2 or
    // later.
    ASSERT_GE(microphone, 2);

    choose(applications, firefox);
    choose(*sources.microphonePicker(), microphone);
    // Waits up to 20 s for the preview to run with both meters above 0.1; on failure, the message
    // prints the preview's error and the status text.
    EXPECT_TRUE(fixture.harness.runUntil(
        [&] {
            return fixture.harness.model().preview().isRunning() && sources.meetingMeter()->bar()->level() > 0.1 &&
                   sources.microphoneMeter()->bar()->level() > 0.1;
        },
        20s))
        << fixture.harness.model().preview().error().value_or("") << " / " << sources.previewStatus()->text().toStdString();
    EXPECT_EQ(sources.previewStatus()->text(), "Pegelvorschau aktiv. Audio wird weder gespeichert noch transkribiert.");
    EXPECT_EQ(sources.meetingMeter()->meter().title, "Meeting-Ton");
    EXPECT_EQ(sources.microphoneMeter()->meter().title, "Mikrofon");
}

}  // namespace
}  // namespace varnelo::test
