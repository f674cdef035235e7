// What a person with a screen reader finds in the real Tessivo program, used as such a person
// does over AT-SPI: text set through the accessible text interface, controls pressed through
// their accessible actions. Meetings the test needs ready are put into the data folder through
// the core, as earlier runs of the app and its workers leave them.

#include "AccessibleApplication.hpp"
#include "DesktopSession.hpp"
#include "DisplayScreenshot.hpp"
#include "TessivoUser.hpp"
#include "WindowPlacement.hpp"

#include "MeetingCore/DiarizationResult.hpp"
#include "MeetingCore/DurableChunkStore.hpp"
#include "MeetingCore/EvidenceSummary.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/MeetingFolder.hpp"
#include "MeetingCore/MeetingLibrary.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"
#include "MeetingCore/SpeechResult.hpp"
#include "MeetingCore/SummaryArtifact.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/TranscriptionWindow.hpp"
#include "MeetingCore/WorkScheduler.hpp"
#include "support/FileTree.hpp"
#include "support/SampleChunks.hpp"
#include "support/SoundServer.hpp"
#include "support/SpeechWorkerFolder.hpp"
#include "support/StoreWithSession.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <optional>
#include <thread>

namespace varnelo::test {
namespace {

using namespace std::chrono_literals;

// summaryPoint is the seeded overview point; quote is its cited passage, placed inside the seeded
// segment text and used to build the link name the summary test looks for.
const std::string summaryPoint = "Das Budget für das nächste Quartal wird geplant.";
const std::string quote = "das Budget für das nächste Quartal";

// Each test starts programs under a name; started_ keeps those names so that TearDown can print
// every log after a failure.
class ScreenReaderUse : public ::testing::Test {
protected:
    // The chat model is never asked here: the seeded meeting has its title and summary.
    ScreenReaderUse() : user_(R"({"title":"Ungefragt"})", R"({"overview":[],"decisions":[],"tasks":[],"openQuestions":[]})") {}

    // Holds the process together with its accessibility view, so both leave start and stay alive
    // for the rest of the test.
    struct Running {
        ChildProcess process;
        AccessibleApplication windows;
    };

    // What the program wrote, for a test that failed.
    void TearDown() override {
        // Logs are printed only after a failure, one per name given to start, in start order.
        if (!HasFailure()) return;
        for (const std::string& name : started_) std::cerr << name << ".log:\n" << fileContent(user_.log(name)) << "\n";
    }

    Running start(const std::string& name) {
        started_.push_back(name);
        // The sound server's client settings are passed as the sound environment; desktop entries
        // with the same key replace them.
        ChildProcess process = user_.start(desktop_.environment(), sound_.clientEnvironment(), name);
        AccessibleApplication windows(process.pid());
        windows.waitFor({"frame", "Tessivo"});
        windows.waitUntil([&] { return fillScreen(desktop_.display(), "Tessivo") > 0; }, "the main window on the display");
        return {std::move(process), std::move(windows)};
    }

    void screenshot(const AccessibleApplication& windows, const std::string& step) {
        std::vector<int> area;
        for (const AccessibleElement& window : windows.windows()) {
            if (window.role() == "frame") area = window.extents();
        }
        saveDisplayScreenshot(desktop_.display(), "screen-reader-" + step, area);
    }

    void stop(Running& tessivo, const std::string& name) {
        // The stop sends SIGTERM and allows up to 60 seconds; a non-zero status fails the test and
        // prints that run's log.
        EXPECT_EQ(exitStatus(tessivo.process.stop(SIGTERM, 60s)), 0) << fileContent(user_.log(name));
    }

    // A finished meeting of ten seconds on the meeting track: transcribed, its speakers
    // assigned, titled, and summarised in one point that cites its one segment.
    void seedSummarisedMeeting(const std::string& title) {
        // The order follows the data: session, committed chunk, jobs answered, then speaker
        // assignment and summary in the meeting folder, and the library entry last so the meeting
        // is listed only once its files exist.
        const std::filesystem::path root = user_.dataFolder();
        std::filesystem::create_directories(root);
        const Uuid meeting = Uuid::random();
        DurableChunkStore store(root / "Meetings");
        SQLiteJobStore jobs(root / SQLiteJobStore::fileName);
        store.createSession(consentedSession(meeting));
        // The span is ten times requiredSampleRate at requiredSampleRate, which gives the ten
        // seconds named above.
        const AudioChunk chunk(Uuid::random(), meeting, AudioSource::meeting, 0, 0, 10 * AudioChunk::requiredSampleRate,
                               AudioChunk::requiredSampleRate);
        store.commit(chunk, samplesOf(chunk));
        jobs.registerChunk(chunk);
        WorkScheduler::enqueue({chunk}, jobs, true);
        const Uuid said = Uuid::random();
        // Acts as the speech worker: each claimed job is answered with the one segment, id said,
        // from 1 to 4 on the meeting track, and is checked against its window before being
        // finished.
        while (const auto lease = jobs.claimNext(Date::now(), 600)) {
            const auto window = fromJsonText<TranscriptionWindow>(lease->item.payloadJSON);
            const SpeechResult result(window.id(),
                                      {{said, 1, 4, AudioSource::meeting, std::nullopt,
                                        "Heute planen wir " + quote + " gemeinsam."}},
                                      {});
            result.validate(window);
            jobs.finish(*lease, toJsonText(result), Date::now());
        }
        const std::filesystem::path folder = meetingFolder(root, meeting);
        TranscriptStorage::save(DiarizationResult(meeting, Uuid::random(), true, {}), folder / DiarizationResult::fileName);
        EvidenceSummary summary;
        summary.overview = {{summaryPoint, {said}, quote, {}, {}}};
        // The fingerprint comes from the transcript loaded back from the same folder and job
        // store, so it is derived from the seeded segment rather than written by hand.
        TranscriptStorage::save(
            SummaryArtifact(SummaryArtifact::fingerprint(TranscriptStorage::load(meeting, root, jobs)), summary, std::nullopt),
            folder / SummaryArtifact::fileName);
        MeetingEntry entry(consentedSession(meeting));
        entry.state = MeetingEntry::completed;
        entry.title = title;
        entry.automaticTitlePending = false;
        entry.chunkCount = 1;
        // The duration is taken from the chunk's end, ten seconds here.
        entry.duration = chunk.endSeconds();
        MeetingLibrary(root).update([&](LibrarySnapshot& library) { library.meetings.push_back(entry); });
    }

    TempDirectory temp_;
    DesktopSession& desktop_ = DesktopSession::ofThisProcess();
    SoundServer sound_;
    TessivoUser user_;
    std::vector<std::string> started_;
};

// A level meter of the preview that shows sound, as its name says: "<track>, Pegel <n> Prozent".
bool previewHearsSound(const AccessibleApplication& windows) {
    // A meter whose name lacks " Pegel 0 Prozent" hears sound: "…, Pegel 12 Prozent" returns true,
    // and meters all at 0 return false. No meters at all also returns false.
    for (const AccessibleElement& meter : windows.findAll({"", ", Pegel ", true})) {
        if (meter.name().find(" Pegel 0 Prozent") == std::string::npos) return true;
    }
    return false;
}

TEST_F(ScreenReaderUse, ATitleSetThroughTheAccessibleTextSurvivesTheLevelPreviewAndNamesTheMeeting) {
    Running tessivo = start("title");
    const AccessibleApplication& windows = tessivo.windows;
    const AccessibleElement startButton = windows.waitFor({"push button", "Aufnahme starten"});
    const AccessibleElement field = windows.waitFor({"text", "Meeting-Titel"});

    // A tone on the desktop, which the whole system's sound (chosen at first) takes in: the
    // preview's meters move several times a second.
    const std::filesystem::path tone = temp_ / "tone.raw";
    writeToneFile(tone, 440, 30);
    ChildProcess player = sound_.play("tonegenerator", "Tone Generator", tone);
    // The tone has to reach the meters before the title is set; otherwise the stability check
    // below would run without any live updates.
    windows.waitUntil([&] { return previewHearsSound(windows); }, "the preview hearing the tone", 60s);

    const std::string title = "Quartalsplanung mit Nordwerk";
    field.setText(title);
    // The title is polled every 100 ms for five seconds, about 50 reads, while the meters keep
    // changing; the first mismatch ends the test.
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_EQ(field.text(), title) << "overwritten while the preview ran";
        std::this_thread::sleep_for(100ms);
    }
    // Still hearing sound at the end shows that the five seconds really overlapped with the
    // running preview.
    EXPECT_TRUE(previewHearsSound(windows));
    screenshot(windows, "01-title-set");

    const AccessibleElement consent = windows.waitFor({"check box", "Alle Beteiligten haben der Aufnahme zugestimmt."});
    consent.act("Toggle");
    // The start button is only enabled once consent is given, so the toggle is confirmed before
    // the button is pressed.
    windows.waitUntil([&] { return startButton.enabled(); }, "consent given", 10s);
    startButton.press();
    const AccessibleElement stopButton = windows.waitFor({"push button", "Beenden"});
    // The recording creates the one library entry; its title is checked right away and again after
    // the stop.
    windows.waitUntil([&] { return MeetingLibrary(user_.dataFolder()).snapshot().meetings.size() == 1; }, "the meeting", 60s);
    EXPECT_EQ(MeetingLibrary(user_.dataFolder()).snapshot().meetings.at(0).title, title);
    // About two seconds are recorded before stopping.
    std::this_thread::sleep_for(2s);
    stopButton.press();
    // The stop button disappears once the recording has ended; this can take up to 120 seconds.
    windows.waitForNone({"push button", "Beenden"}, 120s);
    screenshot(windows, "02-recorded");
    EXPECT_EQ(MeetingLibrary(user_.dataFolder()).snapshot().meetings.at(0).title, title);
    // The tone player is stopped before the program, so the sound server is still there while the
    // program shuts down.
    player.stop(SIGTERM, 10s);
    stop(tessivo, "title");
}

TEST_F(ScreenReaderUse, ASummarySourceIsALinkWhoseActionOpensTheCitedPassage) {
    const std::string title = "Budgetrunde";
    seedSummarisedMeeting(title);
    Running tessivo = start("summary");
    const AccessibleApplication& windows = tessivo.windows;
    windows.waitFor({"list item", title, true}).click();
    // The content tab, whichever role the tabs show themselves in.
    std::optional<AccessibleElement> tab;
    // Every element named "Zusammenfassung" except the document counts as the tab; if there are
    // several, the last one found is used.
    windows.waitUntil(
        [&] {
            for (const AccessibleElement& found : windows.findAll({"", "Zusammenfassung"})) {
                if (found.role() != "document") tab = found;
            }
            return tab.has_value();
        },
        "the tab \"Zusammenfassung\"", 60s);
    tab->click();

    // The link's name is the quote in German quotation marks after "Quelle: ", so the cited
    // passage is part of what a screen reader announces.
    const AccessibleElement source = windows.waitFor({"link", "Quelle: „" + quote + "“"});
    screenshot(windows, "03-summary");
    source.press();
    windows.waitFor({"dialog", "Quellenstelle"});
    screenshot(windows, "04-evidence");
    stop(tessivo, "summary");
}

}  // namespace
}  // namespace varnelo::test
