#include "support/app/RecorderHarness.hpp"

#include "MeetingCore/DiarizationResult.hpp"
#include "MeetingCore/MeetingFolder.hpp"
#include "MeetingCore/MeetingTitleArtifact.hpp"
#include "MeetingCore/SpeechResult.hpp"
#include "MeetingCore/SummaryArtifact.hpp"
#include "MeetingCore/TranscriptEdits.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/WorkScheduler.hpp"
#include "support/SampleChunks.hpp"

#include <gtest/gtest.h>

namespace varnelo::test {
namespace {

constexpr const char* preparationFailed = "Automatischer Meeting-Titel konnte nicht vorbereitet werden: ";
constexpr const char* savingFailed = "Automatischer Meeting-Titel konnte nicht gespeichert werden: ";

// How far a meeting's transcription got.
enum class Jobs { completed, pending, running, failed, none };

struct Recorded {
    std::string title = "Neues Meeting";
    std::optional<bool> pending = std::nullopt;
    std::string state = "completed";
    Jobs jobs = Jobs::completed;
    bool diarizationFinished = true;
    bool speech = true;
};

// Meetings written into the data folder through the core, as the recorder and the speech worker
// leave them, before the view model opens it: a microphone chunk, its transcription job with a
// speech result, the speaker assignment and the library entry. Meetings are added in library
// order; a meeting whose job stays pending must come last, since the next claim would take it.
class TitleFolder {
public:
    Uuid record(const Recorded& meeting) {
        const Uuid id = Uuid::random();
        store.createSession(MeetingSession(id, meeting.title, "firefox", std::nullopt, true));
        if (meeting.jobs != Jobs::none) transcribe(id, meeting);
        harness.seedLibrary([&](LibrarySnapshot& library) {
            MeetingEntry made(MeetingSession(id, meeting.title, "firefox", std::nullopt, true));
            made.state = meeting.state;
            made.automaticTitlePending = meeting.pending;
            made.chunkCount = 1;
            library.meetings.push_back(made);
        });
        return id;
    }

    void transcribe(const Uuid& id, const Recorded& meeting) {
        const AudioChunk chunk(Uuid::random(), id, AudioSource::microphone, 0, 0.0, 160'000, 16'000);
        store.commit(chunk, samplesOf(chunk));
        WorkScheduler::enqueue({chunk}, database, true);
        TranscriptStorage::save(DiarizationResult(id, Uuid::random(), meeting.diarizationFinished,
                                                  {SpeakerTurn("mic:1", 0, 10, AudioSource::microphone)}),
                                meetingFolder(harness.dataFolder(), id) / DiarizationResult::fileName);
        if (meeting.jobs == Jobs::pending) return;
        const auto lease = database.claimNext(Date::now(), 600);
        ASSERT_TRUE(lease.has_value());
        ASSERT_EQ(lease->item.sessionID, id);
        if (meeting.jobs == Jobs::failed) database.fail(*lease, "Modell abgestürzt", Date::now());
        if (meeting.jobs != Jobs::completed) return;
        std::vector<TranscriptSegment> segments;
        if (meeting.speech) {
            segments.push_back({Uuid::random(), 0.5, 2.0, AudioSource::microphone, std::nullopt, "Wir planen das Quartal"});
        }
        const SpeechResult result(lease->item.id, segments, {});
        database.finish(*lease, toJsonText(result), Date::now());
    }

    std::string fingerprint(const Uuid& id) const {
        return SummaryArtifact::fingerprint(TranscriptStorage::load(id, harness.dataFolder(), database));
    }
    std::filesystem::path titleFile(const Uuid& id) const {
        return meetingFolder(harness.dataFolder(), id) / MeetingTitleArtifact::fileName;
    }
    // The title file as the summary worker writes it, made from the transcript as it is now.
    void storeTitle(const Uuid& id, const std::string& title) const {
        TranscriptStorage::saveJson(Json{{"transcriptFingerprint", fingerprint(id)}, {"title", title}}, titleFile(id));
    }
    // A correction of the user's changes the transcript, so a title made before no longer fits.
    void correctTranscript(const Uuid& id) const {
        const TranscriptDocument document = TranscriptStorage::load(id, harness.dataFolder(), database);
        TranscriptEdits edits;
        edits.correctedText[document.segments.at(0).id.text()] = "Wir planen das Jahr";
        TranscriptStorage::save(edits, meetingFolder(harness.dataFolder(), id) / TranscriptEdits::fileName);
    }

    const MeetingEntry& entry(const Uuid& id) { return *harness.model().libraryState().meeting(id); }
    // The file once every change handed to the library's writer has answered.
    LibrarySnapshot onDisk() {
        EXPECT_TRUE(harness.settleWrites());
        return LibrarySnapshot::read(harness.dataFolder() / "library.json");
    }

    RecorderHarness harness;
    DurableChunkStore store{harness.dataFolder() / "Meetings"};
    SQLiteJobStore database{harness.dataFolder() / SQLiteJobStore::fileName};
};

class AutomaticTitles : public ::testing::Test, protected TitleFolder {};

TEST_F(AutomaticTitles, ACurrentStoredTitleRenamesTheMeetingOnTheWayToTheNextThatNeedsTheWorker) {
    const Uuid titled = record({});
    const Uuid untitled = record({});
    storeTitle(titled, "  Quartalsplanung  ");
    auto& model = harness.make();

    EXPECT_EQ(model.titles().nextAutomaticTitle(), untitled);
    EXPECT_EQ(entry(titled).title, "Quartalsplanung");
    EXPECT_EQ(entry(titled).automaticTitlePending, false);
    EXPECT_EQ(onDisk(), model.libraryState());
    EXPECT_EQ(entry(untitled).title, "Neues Meeting");
    EXPECT_EQ(model.warning(), std::nullopt);
    // The title file stays where it is.
    EXPECT_TRUE(std::filesystem::exists(titleFile(titled)));
}

TEST_F(AutomaticTitles, ATitleOfAnEarlierTranscriptGoesBackToTheWorkerAndIsNeverApplied) {
    const Uuid meeting = record({});
    storeTitle(meeting, "Quartalsplanung");
    correctTranscript(meeting);
    auto& model = harness.make();

    EXPECT_EQ(model.titles().nextAutomaticTitle(), meeting);
    model.titles().applyAutomaticTitle(meeting);
    EXPECT_EQ(entry(meeting).title, "Neues Meeting");
    EXPECT_EQ(entry(meeting).automaticTitlePending, std::nullopt);
    EXPECT_EQ(model.warning(), std::nullopt);

    // Once the worker wrote the title for the corrected transcript, it is applied.
    storeTitle(meeting, "Jahresplanung");
    model.titles().applyAutomaticTitle(meeting);
    EXPECT_EQ(entry(meeting).title, "Jahresplanung");
    EXPECT_EQ(onDisk().meeting(meeting)->title, "Jahresplanung");
}

TEST_F(AutomaticTitles, AUsersOwnTitleIsNeverOverwritten) {
    const Uuid meeting = record({.pending = true});
    auto& model = harness.make();
    ASSERT_EQ(model.titles().nextAutomaticTitle(), meeting);

    // The user names the meeting while the worker writes its title.
    ASSERT_TRUE(harness.edit(meeting, [](MeetingEntry& named) {
        named.title = "Mein Titel";
        named.automaticTitlePending = false;
    }));
    storeTitle(meeting, "Quartalsplanung");
    model.titles().applyAutomaticTitle(meeting);
    EXPECT_EQ(entry(meeting).title, "Mein Titel");
    EXPECT_EQ(onDisk().meeting(meeting)->title, "Mein Titel");
    EXPECT_EQ(model.titles().nextAutomaticTitle(), std::nullopt);
    EXPECT_EQ(entry(meeting).title, "Mein Titel");
    EXPECT_EQ(model.warning(), std::nullopt);
}

TEST_F(AutomaticTitles, OnlyCompletedMeetingsThatAwaitTheirTitleWithAFinishedTranscriptAreHandedOut) {
    struct Case {
        const char* name;
        Recorded meeting;
        bool handedOut;
    };
    const Case cases[] = {
        {"placeholder title, no flag", {}, true},
        {"flag set, any title", {.title = "Planung", .pending = true}, true},
        {"own title, no flag", {.title = "Planung"}, false},
        {"placeholder title, flag cleared", {.pending = false}, false},
        {"placeholder differing in case", {.title = "neues meeting"}, false},
        {"interrupted recording", {.state = "interrupted"}, false},
        {"still recording", {.state = "recording"}, false},
        {"job failed", {.jobs = Jobs::failed}, false},
        {"job pending", {.jobs = Jobs::pending}, false},
        {"job running", {.jobs = Jobs::running}, false},
        {"no job at all", {.jobs = Jobs::none}, false},
        {"speaker assignment unfinished", {.diarizationFinished = false}, false},
        {"nothing recognised", {.speech = false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a data folder of its own.
        TitleFolder fresh;
        const Uuid meeting = fresh.record(c.meeting);
        auto& model = fresh.harness.make();
        EXPECT_EQ(model.titles().nextAutomaticTitle(), c.handedOut ? std::optional<Uuid>(meeting) : std::nullopt);
        EXPECT_EQ(model.warning(), std::nullopt);
    }
}

TEST_F(AutomaticTitles, AMeetingThatCannotBeCheckedIsSkippedWithAWarningAndTheWalkGoesOn) {
    const Uuid unreadable = record({});
    const Uuid next = record({});
    // A folder where the title file should be: it cannot be read.
    std::filesystem::create_directories(titleFile(unreadable) / "kaputt");
    auto& model = harness.make();

    EXPECT_EQ(model.titles().nextAutomaticTitle(), next);
    ASSERT_TRUE(model.warning().has_value());
    EXPECT_TRUE(model.warning()->starts_with(preparationFailed)) << *model.warning();
    EXPECT_EQ(entry(unreadable).title, "Neues Meeting");
}

TEST_F(AutomaticTitles, WhileBusyNothingIsReadOrHandedOut) {
    const Uuid unreadable = record({});
    std::filesystem::create_directories(titleFile(unreadable) / "kaputt");
    auto& model = harness.make();
    model.sources().refreshSources();
    ASSERT_TRUE(model.recording().isBusy());

    EXPECT_EQ(model.titles().nextAutomaticTitle(), std::nullopt);
    EXPECT_EQ(model.warning(), std::nullopt);
    harness.main.runUntilIdle();
    ASSERT_FALSE(model.recording().isBusy());
    EXPECT_EQ(model.titles().nextAutomaticTitle(), std::nullopt);
    EXPECT_TRUE(model.warning().has_value());
}

TEST_F(AutomaticTitles, AStoredTitleThatFailsTheTitleCheckWarnsAndLeavesTheEntry) {
    const Uuid meeting = record({});
    storeTitle(meeting, std::string(81, 'x'));
    auto& model = harness.make();

    model.titles().applyAutomaticTitle(meeting);
    EXPECT_EQ(model.warning(), std::string(savingFailed) + "Das Modell hat keinen gültigen kurzen Meeting-Titel geliefert.");
    EXPECT_EQ(entry(meeting).title, "Neues Meeting");
    EXPECT_EQ(entry(meeting).automaticTitlePending, std::nullopt);

    // The walk meets the same title: it is current, so it is not handed to the worker again.
    model.clearWarning();
    EXPECT_EQ(model.titles().nextAutomaticTitle(), std::nullopt);
    EXPECT_TRUE(model.warning().has_value());

    // No title file at all, or a meeting the library does not hold: nothing happens, silently.
    model.clearWarning();
    std::filesystem::remove(titleFile(meeting));
    model.titles().applyAutomaticTitle(meeting);
    model.titles().applyAutomaticTitle(Uuid::random());
    EXPECT_EQ(model.warning(), std::nullopt);
    EXPECT_EQ(entry(meeting).title, "Neues Meeting");
}

}  // namespace
}  // namespace varnelo::test
