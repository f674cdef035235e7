/*
 * Builds a data folder as a crash would leave it and checks MeetingLibrary::reconcile against
 * DurableChunkStore's recovery. The fixture writes manifests and chunks through the store, plants
 * stray and malformed entries in the meetings root, and stores library entries that disagree with
 * disk. Each test runs store.recover(), passes its chunks to reconcile, and compares snapshot
 * rows, the returned problems and library.json. The tests cover ordering, recounted chunks and
 * lengths, a second run, all-or-nothing failure, and a manifest whose id does not match its
 * folder.
 */
#include "MeetingCore/DurableChunkStore.hpp"
#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/MeetingLibrary.hpp"

#include "support/Failures.hpp"
#include "support/FileTree.hpp"
#include "support/SampleChunks.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>
#include <vector>

namespace varnelo {
namespace {

using test::fileContent;
using test::TempDirectory;

const Uuid recordingMeeting = *Uuid::parse("A0000000-0000-4000-8000-000000000001");
const Uuid unlistedMeeting = *Uuid::parse("B0000000-0000-4000-8000-000000000002");
const Uuid removedMeeting = *Uuid::parse("C0000000-0000-4000-8000-000000000003");
const Uuid pausedMeeting = *Uuid::parse("D0000000-0000-4000-8000-000000000004");
const Uuid failedMeeting = *Uuid::parse("E0000000-0000-4000-8000-000000000005");
const Uuid oddStateMeeting = *Uuid::parse("F0000000-0000-4000-8000-000000000006");
const Uuid brokenManifest = *Uuid::parse("10000000-0000-4000-8000-000000000007");
const Uuid plainFile = *Uuid::parse("20000000-0000-4000-8000-000000000008");
// lowerCaseTwin is only ever stored under its lower-cased folder name, which reconcile reports
// instead of listing.
const Uuid lowerCaseTwin = *Uuid::parse("30000000-0000-4000-8000-00000000000A");

std::string lowerCased(std::string text) {
    // Converts to unsigned char first, because std::tolower is undefined for negative char values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// createdAt is set after construction because reconcile sorts by it: unlisted (3000) is newest and
// removed (500) oldest.
MeetingSession sessionAt(const Uuid& id, std::string title, double createdAt) {
    MeetingSession session(id, std::move(title), "firefox-esr", std::nullopt, true);
    session.createdAt = Date(createdAt);
    return session;
}

// The entry as the library holds it before reconciling; reconcile may rewrite state, duration and
// chunkCount.
MeetingEntry entryIn(const MeetingSession& session, std::string state, double duration = 0, std::int64_t chunks = 0) {
    MeetingEntry entry(session);
    entry.state = std::move(state);
    entry.duration = duration;
    entry.chunkCount = chunks;
    return entry;
}

// The expected lengths imply 16000 samples per second: 120000 samples starting at 10 end at 17.5,
// and 40000 samples last 2.5.
AudioChunk chunk(const Uuid& session, AudioSource source, std::int64_t sequence, double start, std::int64_t samples) {
    return AudioChunk(Uuid::random(), session, source, sequence, start, samples, AudioChunk::requiredSampleRate);
}

// A data folder as a crash leaves it: a meeting still "recording" with chunks on both tracks, a
// meeting that has chunks but never got its entry, a meeting whose audio was removed, entries
// in other states, a folder with an unreadable manifest, a plain file and a lower-case folder
// named like meetings, and files that are no meetings at all.
struct CrashedDataFolder {
    CrashedDataFolder() {
        const MeetingSession recording = sessionAt(recordingMeeting, "Kickoff", 1000);
        const MeetingSession unlisted = sessionAt(unlistedMeeting, "Nicht gespeichert", 3000);
        const MeetingSession removed = sessionAt(removedMeeting, "Archiv", 500);
        const MeetingSession paused = sessionAt(pausedMeeting, "Pausiert", 2000);
        const MeetingSession failed = sessionAt(failedMeeting, "Fehlgeschlagen", 2000);
        const MeetingSession oddState = sessionAt(oddStateMeeting, "Sonderfall", 2000);
        for (const auto& session : {recording, unlisted, removed, paused, failed, oddState}) {
            store.createSession(session);
        }
        commit(chunk(recordingMeeting, AudioSource::microphone, 0, 0, 160'000));
        commit(chunk(recordingMeeting, AudioSource::microphone, 1, 10, 80'000));
        commit(chunk(recordingMeeting, AudioSource::meeting, 0, 0, 160'000));
        commit(chunk(recordingMeeting, AudioSource::meeting, 1, 10, 120'000));
        commit(chunk(unlistedMeeting, AudioSource::meeting, 0, 0, 40'000));
        commit(chunk(pausedMeeting, AudioSource::microphone, 0, 0, 16'000));
        commit(chunk(removedMeeting, AudioSource::microphone, 0, 0, 16'000));
        // The removal marker makes the chunk committed just above count for nothing, so the
        // removed row ends with 0 chunks and keeps its 42.5.
        DurableFiles::replaceAtomically(store.sessionDirectory(removedMeeting) / "audio-removed.json",
                                        bytesOf(R"({"removedAt":"2024-03-01T09:15:00Z"})"));

        std::filesystem::create_directory(store.sessionDirectory(brokenManifest));
        DurableFiles::replaceAtomically(store.sessionDirectory(brokenManifest) / "session.json", bytesOf("{\"id\":"));
        DurableFiles::replaceAtomically(store.sessionDirectory(plainFile), bytesOf("kein Ordner"));
        std::filesystem::create_directory(store.root() / lowerCased(lowerCaseTwin.text()));
        DurableFiles::replaceAtomically(store.root() / lowerCased(lowerCaseTwin.text()) / "session.json",
                                        bytesOf(toJsonText(sessionAt(lowerCaseTwin, "Zwilling", 4000))));
        // These two names are not meeting folders and must not appear among the problems; only the
        // three planted above do.
        DurableFiles::replaceAtomically(store.root() / ".DS_Store", bytesOf(""));
        DurableFiles::replaceAtomically(store.root() / (recordingMeeting.text() + ".bak"), bytesOf(""));

        // unlisted gets no entry, so reconcile must add it from its manifest. The stored counts
        // and durations are deliberately wrong, so the test can see which ones get recomputed.
        library.update([&](LibrarySnapshot& snapshot) {
            snapshot.meetings = {entryIn(removed, "completed", 42.5, 1), entryIn(recording, "recording", 3, 1),
                                 entryIn(paused, "paused", 1, 1), entryIn(failed, "failed"),
                                 entryIn(oddState, "archiviert", 7, 4)};
        });
    }

    void commit(const AudioChunk& audio) { store.commit(audio, test::samplesOf(audio)); }

    // folder is declared first so it exists before store and library are built from its path;
    // members initialise in declaration order.
    TempDirectory folder;
    DurableChunkStore store{folder / "Meetings"};
    MeetingLibrary library{folder.path()};
};

// Holds the fields reconcile recomputes. The defaulted == and operator<< let EXPECT_EQ compare
// vectors of rows and print them on failure.
struct Row {
    Uuid id;
    std::string title;
    std::string state;
    std::int64_t chunkCount;
    double duration;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const Row& row) {
    return stream << row.title << " " << row.state << " " << row.chunkCount << " " << row.duration;
}

std::vector<Row> rows(const LibrarySnapshot& snapshot) {
    std::vector<Row> result;
    for (const MeetingEntry& entry : snapshot.meetings) {
        result.push_back({entry.id, entry.title, entry.state, entry.chunkCount, entry.duration});
    }
    return result;
}

}  // namespace

TEST(LibraryReconciliation, ACrashedDataFolderReconcilesNewestFirstAndReportsUnreadableFolders) {
    CrashedDataFolder data;
    // Recovery runs first, and its chunk list is what reconcile counts and measures.
    const RecoveryReport recovery = data.store.recover();

    const std::vector<std::string> problems = data.library.reconcile(data.store.root(), recovery.chunks);

    // Newest first: unlisted at 3000, then the three at 2000 in library order, recording at 1000,
    // removed at 500. recording's length is the later track end: 10 + 120000/16000 = 17.5.
    const std::vector<Row> expected{
        {unlistedMeeting, "Nicht gespeichert", "interrupted", 1, 2.5},
        // Equal creation times keep their order.
        {pausedMeeting, "Pausiert", "interrupted", 1, 1},
        {failedMeeting, "Fehlgeschlagen", "failed", 0, 0},
        {oddStateMeeting, "Sonderfall", "archiviert", 0, 7},
        // Both tracks count; the latest end of either is the length.
        {recordingMeeting, "Kickoff", "interrupted", 4, 17.5},
        // Removed audio contributes no chunks: the length stays.
        {removedMeeting, "Archiv", "completed", 0, 42.5},
    };
    EXPECT_EQ(rows(data.library.snapshot()), expected);
    EXPECT_EQ(data.library.snapshot().meeting(unlistedMeeting)->createdAt, Date(3000));
    // A library freshly loaded from the folder matches, so reconcile stored its result.
    EXPECT_EQ(MeetingLibrary(data.folder.path()).snapshot(), data.library.snapshot());

    ASSERT_EQ(problems.size(), 3u);
    // Problems are matched only by their "name: " prefix; the reason text is not checked here.
    const auto reported = [&](const std::string& name) {
        return std::any_of(problems.begin(), problems.end(),
                           [&](const std::string& problem) { return problem.starts_with(name + ": "); });
    };
    EXPECT_TRUE(reported(brokenManifest.text()));
    EXPECT_TRUE(reported(plainFile.text()));
    EXPECT_TRUE(reported(lowerCased(lowerCaseTwin.text())));
    EXPECT_FALSE(data.library.snapshot().meeting(lowerCaseTwin)) << "only the canonical folder name is a meeting";
}

TEST(LibraryReconciliation, ASecondRunChangesNothingButRewritesTheFile) {
    CrashedDataFolder data;
    const RecoveryReport recovery = data.store.recover();
    data.library.reconcile(data.store.root(), recovery.chunks);
    const LibrarySnapshot once = data.library.snapshot();
    const std::string fileOnce = fileContent(data.folder / "library.json");
    // Removing the file first means identical content proves it was written again, and with the
    // same bytes.
    std::filesystem::remove(data.folder / "library.json");

    data.library.reconcile(data.store.root(), recovery.chunks);

    EXPECT_EQ(data.library.snapshot(), once);
    EXPECT_EQ(fileContent(data.folder / "library.json"), fileOnce);
}

TEST(LibraryReconciliation, AFailureStoresNothing) {
    CrashedDataFolder data;
    const LibrarySnapshot before = data.library.snapshot();
    const std::string fileBefore = fileContent(data.folder / "library.json");

    // library.json is a file, so listing it as the meetings root throws.
    EXPECT_THROW(data.library.reconcile(data.folder / "library.json", {}), std::system_error)
        << "a meetings folder that cannot be listed";
    const Uuid blankTitle = *Uuid::parse("40000000-0000-4000-8000-00000000000B");
    // A session with a blank title forces the second failure, after the folder listing has
    // succeeded.
    data.store.createSession(sessionAt(blankTitle, " ", 5000));
    EXPECT_EQ(test::meetingErrorOf(MeetingError::Kind::invalidData,
                                   [&] { data.library.reconcile(data.store.root(), data.store.recover().chunks); }),
              "Ungültige Bibliotheksdaten.")
        << "a new meeting whose session title is blank";

    // After both failures, neither the snapshot nor the file has changed.
    EXPECT_EQ(data.library.snapshot(), before);
    EXPECT_EQ(fileContent(data.folder / "library.json"), fileBefore);
}

TEST(LibraryReconciliation, AManifestOfAnotherMeetingIsReportedAndSkipped) {
    CrashedDataFolder data;
    const Uuid other = *Uuid::parse("50000000-0000-4000-8000-00000000000C");
    std::filesystem::create_directory(data.store.sessionDirectory(other));
    DurableFiles::replaceAtomically(data.store.sessionDirectory(other) / "session.json",
                                    bytesOf(toJsonText(sessionAt(unlistedMeeting, "Kopie", 9000))));

    // An empty chunk list is enough here, since only manifests are checked.
    const std::vector<std::string> problems = data.library.reconcile(data.store.root(), {});

    EXPECT_NE(std::find(problems.begin(), problems.end(), other.text() + ": Ungültiges Sitzungsmanifest."),
              problems.end());
    // Six meetings means the five stored entries plus unlisted. The copied manifest adds none and
    // leaves the title of unlisted unchanged.
    EXPECT_EQ(data.library.snapshot().meetings.size(), 6u);
    EXPECT_EQ(data.library.snapshot().meeting(unlistedMeeting)->title, "Nicht gespeichert");
}

}  // namespace varnelo
