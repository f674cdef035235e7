/*
 * Checks how the recorder refreshes its source lists, the running applications and the
 * microphones, and how the user's choices survive a refresh. The first tests use the harness's
 * scripted lists and errors. A choice that is still listed stays. A vanished choice falls back to
 * -1 for the application and "" for the microphone. A failed list keeps what was shown before.
 * SoundServerSources wires the app's own application lister and microphone enumerator to a real
 * test sound server. The last tests then load and unload a virtual source and start and end a
 * client process, to check the same rules against live data.
 */
#include "support/app/RecorderHarness.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "VarneloApp/capture/CaptureEnvironment.hpp"
#include "VarneloApp/capture/CaptureService.hpp"
#include "VarneloApp/capture/PulseMicrophoneEnumerator.hpp"
#include "support/SoundServer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace varnelo::test {
namespace {

using namespace std::chrono_literals;

// The status shown once both lists are loaded.
constexpr const char* chooseSources = "Anwendung und Mikrofon wählen. Für diesen Prototyp ein Headset verwenden.";
// A microphone id that the first test's table keeps selected, even though no listed microphone has
// it.
constexpr const char* microphoneOff = "local.varnelo.audio-off";

const CaptureApplication konferenz{4711, "Konferenz", "zoom"};
const MicrophoneChoice headset{"alsa_input.usb-headset", "USB-Headset"};

TEST(CaptureSources, ChoicesThatStillExistStayAndVanishedOnesFallBackToTheWholeSystemAndTheDefaultMicrophone) {
    // One row per starting choice: the selection before the refresh, whether the fixtures are
    // listed, and the selection expected after.
    struct Case {
        std::int32_t application;
        std::string microphone;
        bool listed;  // whether Konferenz and the headset are still there
        std::int32_t applicationAfter;
        std::string microphoneAfter;
    };
    // Each row, in order: both choices kept while listed; both reset when gone; application 0 with
    // the off id kept though nothing lists them; -1 and "" left as they are; an unlisted
    // microphone id reset to "" although the headset is listed.
    const Case cases[] = {
        {4711, headset.id, true, 4711, headset.id},
        {4711, headset.id, false, -1, ""},
        {0, microphoneOff, false, 0, microphoneOff},
        {-1, "", false, -1, ""},
        {-1, "alsa_input.anderes", true, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.application) + " " + c.microphone + (c.listed ? " listed" : " gone"));
        RecorderHarness harness;
        auto& model = harness.make();
        model.sources().setSelectedApplication(c.application);
        model.sources().setSelectedMicrophone(c.microphone);
        // Suppressing the preview first shows that a completed refresh lifts the suppression
        // again.
        model.recording().setPreviewSuppressed(true);
        if (c.listed) {
            harness.runningApplications = {konferenz};
            harness.microphones.list = {headset};
        }
        ASSERT_TRUE(harness.refreshSources());

        EXPECT_EQ(model.sources().selectedApplication(), c.applicationAfter);
        EXPECT_EQ(model.sources().selectedMicrophone(), c.microphoneAfter);
        // Without a running application, two application entries are listed. Listing the fixture
        // application makes three.
        EXPECT_EQ(model.sources().applications().size(), c.listed ? 3u : 2u);
        EXPECT_EQ(model.sources().microphones(), harness.microphones.list);
        EXPECT_TRUE(model.sources().sourcesLoaded());
        EXPECT_FALSE(model.recording().previewSuppressed());
        EXPECT_FALSE(model.recording().isBusy());
        EXPECT_EQ(model.status(), chooseSources);
    }
}

TEST(CaptureSources, AFailedApplicationListKeepsTheEarlierListsAndChoicesAndSaysWhy) {
    RecorderHarness harness;
    auto& model = harness.make();
    harness.runningApplications = {konferenz};
    harness.microphones.list = {headset};
    ASSERT_TRUE(harness.refreshSources());
    model.sources().setSelectedApplication(konferenz.id);
    model.sources().setSelectedMicrophone(headset.id);
    model.setStatus("Vorher.");

    harness.runningApplications.clear();
    harness.microphones.list.clear();
    // Only the application list fails here. If it didn't, the emptied fixture lists would replace
    // the ones shown.
    harness.applicationsError = std::make_exception_ptr(MeetingError::invalidData("Kein Soundserver erreichbar."));
    ASSERT_TRUE(harness.refreshSources());

    EXPECT_EQ(model.errorMessage(), "Kein Soundserver erreichbar.");
    EXPECT_EQ(model.sources().applications().size(), 3u);
    EXPECT_EQ(model.sources().microphones(), std::vector<MicrophoneChoice>{headset});
    // The second refresh, whose application list fails, does not ask the enumerator for
    // microphones again.
    EXPECT_EQ(harness.microphones.requests, 1);
    EXPECT_EQ(model.sources().selectedApplication(), konferenz.id);
    EXPECT_EQ(model.sources().selectedMicrophone(), headset.id);
    EXPECT_EQ(model.status(), "Vorher.");
    EXPECT_TRUE(model.sources().sourcesLoaded());
    EXPECT_FALSE(model.recording().isBusy());

    // The next successful refresh clears the message.
    harness.applicationsError = nullptr;
    ASSERT_TRUE(harness.refreshSources());
    EXPECT_EQ(model.errorMessage(), std::nullopt);
    // This refresh lists no running application, so the earlier choice falls back to -1.
    EXPECT_EQ(model.sources().selectedApplication(), -1);
}

TEST(CaptureSources, AFailedMicrophoneListKeepsTheEarlierMicrophonesAndTheChoice) {
    RecorderHarness harness;
    auto& model = harness.make();
    harness.microphones.error = std::make_exception_ptr(MeetingError::invalidData("Soundserver nicht erreichbar."));
    harness.runningApplications = {konferenz};
    model.sources().setSelectedMicrophone(headset.id);
    ASSERT_TRUE(harness.refreshSources());

    EXPECT_EQ(model.errorMessage(), "Soundserver nicht erreichbar.");
    EXPECT_EQ(model.sources().applications().size(), 3u);
    // The very first microphone list fails, so there is no earlier list to keep and it stays
    // empty.
    EXPECT_TRUE(model.sources().microphones().empty());
    // An unreadable list says nothing about the chosen device: it stays chosen.
    EXPECT_EQ(model.sources().selectedMicrophone(), headset.id);
    // Without a readable microphone list the sources do not count as loaded, and the status still
    // asks for sources to be loaded.
    EXPECT_FALSE(model.sources().sourcesLoaded());
    EXPECT_FALSE(model.recording().isBusy());
    EXPECT_EQ(model.status(), "Quellen laden, Anwendung wählen und Aufnahme freigeben.");
}

TEST(CaptureSources, ASecondRefreshWhileTheFirstRunsChangesNothing) {
    RecorderHarness harness;
    auto& model = harness.make();
    bool firstEnded = false;
    model.sources().refreshSources([&] { firstEnded = true; });
    // The first refresh is still running here and keeps the recording model busy until it ends.
    ASSERT_TRUE(model.recording().isBusy());
    model.recording().setPreviewSuppressed(true);

    bool secondEnded = false;
    model.sources().refreshSources([&] { secondEnded = true; });
    // A refresh asked for while one runs calls its handler at once without touching state.
    // previewSuppressed stays set, and the microphones are requested only once.
    EXPECT_TRUE(secondEnded);
    EXPECT_TRUE(model.recording().previewSuppressed());

    ASSERT_TRUE(harness.runUntil([&] { return firstEnded; }));
    EXPECT_EQ(harness.microphones.requests, 1);
    EXPECT_FALSE(model.recording().isBusy());
}

// The real sound server with the app's own listers: its clients and its microphones.
struct SoundServerSources {
    // harness is declared first, so it is destroyed last. The destructor releases its model before
    // the server, environment and enumerator go away, because the model holds the enumerator's
    // address and a lister that refers to environment.
    RecorderHarness harness;
    SoundServer server;
    // Connects to this server's address. The third argument is a handler that ignores every string
    // it gets.
    CaptureEnvironment environment{harness.main, server.address(), [](std::string_view) {}};
    PulseMicrophoneEnumerator enumerator{environment};

    SoundServerSources() {
        // Both the lister and the enumerator must be set before make() builds the model.
        harness.applicationLister = [this](RecorderViewModel::ApplicationsHandler done) {
            CaptureService::applications(environment, std::move(done));
        };
        harness.microphoneEnumerator = &enumerator;
        harness.make();
    }
    ~SoundServerSources() { harness.release(); }

    // Refreshes until `condition` holds: a client registers with the server a moment after it
    // starts, and is gone a moment after it ends.
    bool refreshUntil(const std::function<bool()>& condition) {
        // Polls for at most ten seconds, refreshing every 20 ms. A refresh that returns false ends
        // the wait at once.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!harness.refreshSources()) return false;
            if (condition()) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    bool lists(pid_t process) {
        // Matches on the entry id, which the test below compares with the client's process id.
        const auto& list = harness.model().sources().applications();
        return std::any_of(list.begin(), list.end(), [&](const CaptureApplication& entry) { return entry.id == process; });
    }
};

std::vector<std::string> idsOf(const std::vector<MicrophoneChoice>& microphones) {
    std::vector<std::string> ids;
    for (const auto& microphone : microphones) ids.push_back(microphone.id);
    return ids;
}

TEST(CaptureSourcesOnTheSoundServer, ListsApplicationsAndMicrophonesAndDropsChoicesThatVanished) {
    SoundServerSources sources;
    auto& model = sources.harness.model();
    // Creates a virtual source on top of the output sink's monitor. pactl's output is kept because
    // unloading the module later needs it.
    const std::string headsetModule = sources.server.pactl(
        {"load-module", "module-remap-source", "source_name=varnelo_headset",
         std::string("master=") + SoundServer::outputSink + ".monitor", "source_properties=device.description=Headset"});
    std::optional<ChildProcess> meetingApp = sources.server.idleClient("konferenz", "Konferenz");
    const pid_t meetingPID = meetingApp->pid();

    ASSERT_TRUE(sources.refreshUntil([&] { return sources.lists(meetingPID); }));
    EXPECT_EQ(model.sources().applications().back(), (CaptureApplication{meetingPID, "Konferenz", "konferenz"}));
    // The virtual microphone and the headset, in the server's order; the outputs' monitors are
    // no microphones.
    EXPECT_EQ(idsOf(model.sources().microphones()),
              (std::vector<std::string>{SoundServer::microphoneSource, "varnelo_headset"}));
    EXPECT_FALSE(model.sources().microphones().front().name.empty());
    EXPECT_EQ(model.sources().microphones().back().name, "Headset");
    EXPECT_TRUE(model.sources().sourcesLoaded());

    model.sources().setSelectedApplication(meetingPID);
    model.sources().setSelectedMicrophone("varnelo_headset");
    ASSERT_TRUE(sources.harness.refreshSources());
    EXPECT_EQ(model.sources().selectedApplication(), meetingPID);
    EXPECT_EQ(model.sources().selectedMicrophone(), "varnelo_headset");

    // The meeting application quits and the headset is unplugged.
    meetingApp.reset();
    // Cuts the saved pactl output at the first CR or LF, so only its first line is passed to
    // unload-module.
    sources.server.pactl({"unload-module", headsetModule.substr(0, headsetModule.find_first_of("\r\n"))});
    // The client leaves the server a moment after it ends, so the test polls until it is gone
    // before checking the fallbacks.
    ASSERT_TRUE(sources.refreshUntil([&] { return !sources.lists(meetingPID); }));
    EXPECT_EQ(model.sources().selectedApplication(), -1);
    EXPECT_EQ(model.sources().selectedMicrophone(), "");
    EXPECT_EQ(idsOf(model.sources().microphones()), std::vector<std::string>{SoundServer::microphoneSource});
    EXPECT_EQ(model.errorMessage(), std::nullopt);
}

TEST(CaptureSourcesOnTheSoundServer, AServerThatIsGoneKeepsTheListsAndSaysWhy) {
    SoundServerSources sources;
    auto& model = sources.harness.model();
    ASSERT_TRUE(sources.harness.refreshSources());
    const auto microphones = model.sources().microphones();
    ASSERT_FALSE(microphones.empty());

    // After the kill, the refresh still completes. It reports an error and keeps the microphones
    // from the previous refresh.
    sources.server.kill();
    ASSERT_TRUE(sources.harness.refreshSources());
    ASSERT_TRUE(model.errorMessage().has_value());
    EXPECT_FALSE(model.errorMessage()->empty());
    EXPECT_EQ(model.sources().microphones(), microphones);
    EXPECT_FALSE(model.recording().isBusy());
}

}  // namespace
}  // namespace varnelo::test
