/*
 * Tests the store that keeps each meeting in a folder named by its upper-case id. The folder holds
 * session.json and, per chunk, a folder with audio.wav and metadata.json. createSession needs
 * consent and a free place. commit validates the chunk, the sample count and the session, then
 * builds the chunk in a .partial folder, syncs it and renames it into place without replacing
 * anything. FaultInjectingFileSystem journals each file operation and can fail the n-th one, once
 * or from then on. The fault walks show that every failure leaves nothing visible or a complete
 * result.
 */
#include "MeetingCore/DurableChunkStore.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/WAV.hpp"
#include "support/ChunkPrinting.hpp"
#include "support/FaultInjectingFileSystem.hpp"
#include "support/Failures.hpp"
#include "support/FileTree.hpp"
#include "support/ScopedUmask.hpp"
#include "support/SampleChunks.hpp"
#include "support/StoreWithSession.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <system_error>

namespace varnelo {
namespace {

using test::entryNames;
using test::failureOf;
using test::FaultInjectingFileSystem;
using test::fileContent;
using test::fileTree;
using test::permissionsOf;
using test::sampleChunk;
using test::samplesOf;
using test::StoreWithSession;
using test::TempDirectory;

const Uuid sessionID = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

// Carries consent, which createSession requires.
MeetingSession consentedSession() {
    return test::consentedSession(sessionID);
}

// The bytes commit is expected to write as audio.wav: the chunk's samples encoded as WAV.
std::string wavOf(const AudioChunk& chunk) {
    const Bytes bytes = WAV::encode(samplesOf(chunk));
    return std::string(textOf(bytes));
}


// One step of a write path: the operation and the end of its path in the journal, and what
// the caller sees when that step fails ("<EIO>" for the file-system error passed on).
struct StepFault {
    const char* operation;
    std::string pathEnd;
    std::string failure;
};

// Maps the outcome of action to text: a MeetingError's message, "<EIO>" for an I/O error code,
// another system error's what(), or "<no failure>". Other exceptions escape.
std::string failureText(const std::function<void()>& action) {
    try {
        action();
    } catch (const MeetingError& error) {
        return error.message();
    } catch (const std::system_error& error) {
        return error.code() == std::errc::io_error ? "<EIO>" : error.what();
    }
    return "<no failure>";
}

// A store on an existing root opens and chmods it before anything else.
constexpr std::size_t rootSteps = 2;

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The clean run must take exactly the steps of the table, so that walking the table walks
// every step there is.
void expectSteps(const FaultInjectingFileSystem& files, std::size_t firstStep, const std::vector<StepFault>& table) {
    ASSERT_EQ(files.stepCount() - firstStep, table.size());
    for (std::size_t index = 0; index < table.size(); ++index) {
        // journal() holds the path of each step and operations() its name, both indexed from the
        // start of the run.
        const std::string& step = files.journal()[firstStep + index];
        EXPECT_EQ(files.operations()[firstStep + index], table[index].operation) << step;
        EXPECT_TRUE(endsWith(step, table[index].pathEnd)) << step << " does not end in " << table[index].pathEnd;
    }
}

}  // namespace

TEST(DurableChunkStore, CreatesItsPrivateRootWithMissingParents) {
    // With umask 0, the 0700 modes can only come from the store itself and not from the process
    // mask.
    const test::ScopedUmask umask(0);
    const TempDirectory folder;
    const DurableChunkStore store(folder / "Varnelo" / "Meetings");
    // Missing parents are created private as well.
    EXPECT_EQ(permissionsOf(folder / "Varnelo"), 0700u);
    EXPECT_EQ(permissionsOf(folder / "Varnelo" / "Meetings"), 0700u);

    std::filesystem::create_directory(folder / "Open");
    std::filesystem::permissions(folder / "Open", std::filesystem::perms::all);
    const DurableChunkStore existing(folder / "Open");
    EXPECT_EQ(permissionsOf(folder / "Open"), 0700u) << "an existing root is made private too";

    std::ofstream(folder / "plain") << "a file where the meetings folder is expected";
    // A plain file as the root, or as a parent on the way to it, fails with a file-system error.
    EXPECT_THROW(DurableChunkStore(folder / "plain"), std::system_error);
    EXPECT_THROW(DurableChunkStore(folder / "plain" / "Meetings"), std::system_error);
}

TEST(DurableChunkStore, NamesFoldersByTheUpperCaseIds) {
    const TempDirectory folder;
    const DurableChunkStore store(folder.path());
    const AudioChunk chunk = sampleChunk(sessionID, 0);
    // Folder names use the upper-case form of the id, and chunk folders add ".chunk"; computing
    // them creates nothing.
    EXPECT_EQ(store.sessionDirectory(sessionID), folder / "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(store.chunkDirectory(chunk), folder / "E621E1F8-C36C-495A-93FC-0C247A3E6E5F" / (chunk.id.text() + ".chunk"));
    EXPECT_TRUE(entryNames(folder.path()).empty()) << "naming touches no file";
}

TEST(DurableChunkStore, CreatedSessionHoldsExactlyItsPrivateManifest) {
    const test::ScopedUmask umask(0);
    const TempDirectory folder;
    const DurableChunkStore store(folder.path());
    MeetingSession session = consentedSession();
    session.microphoneID = "alsa_input.usb";
    store.createSession(session);

    const auto sessionFolder = store.sessionDirectory(sessionID);
    // The session folder holds only session.json, with mode 0600 inside a 0700 folder, and
    // decoding it gives the session back, microphone included.
    EXPECT_EQ(entryNames(sessionFolder), std::vector<std::string>{"session.json"});
    EXPECT_EQ(permissionsOf(sessionFolder), 0700u);
    EXPECT_EQ(permissionsOf(sessionFolder / "session.json"), 0600u);
    const auto stored = fromJsonText<MeetingSession>(fileContent(sessionFolder / "session.json"));
    EXPECT_EQ(stored.toJson(), session.toJson());
}

TEST(DurableChunkStore, SessionIsRefusedWithoutConsentOrWhenItsPlaceIsTaken) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path& sessionFolder)> prepare;
        bool consent;
        const char* message;
    };
    // Each case takes the session's place before createSession: an empty folder, a plain file, a
    // link to nowhere or an existing session. None is overwritten, and each gets the
    // existing-session message. Without consent, the session is refused even with the place free.
    const Case cases[] = {
        {"no consent, free place", [](const auto&) {}, false, "Die Aufnahme wurde nicht freigegeben."},
        {"empty folder", [](const auto& at) { std::filesystem::create_directory(at); }, true,
         "Die Sitzung existiert bereits."},
        {"plain file", [](const auto& at) { std::ofstream(at) << "x"; }, true, "Die Sitzung existiert bereits."},
        {"dangling link", [](const auto& at) { std::filesystem::create_symlink("nowhere", at); }, true,
         "Die Sitzung existiert bereits."},
        {"session with chunks",
         [](const auto& at) {
             std::filesystem::create_directories(at / "X.chunk");
             std::ofstream(at / "session.json") << "{}";
         },
         true, "Die Sitzung existiert bereits."},
    };
    for (const Case& testCase : cases) {
        const TempDirectory folder;
        const DurableChunkStore store(folder.path());
        testCase.prepare(store.sessionDirectory(sessionID));
        const auto before = fileTree(folder.path());
        MeetingSession session = consentedSession();
        session.consentConfirmed = testCase.consent;
        EXPECT_EQ(failureOf<MeetingError>([&] { store.createSession(session); }), testCase.message) << testCase.what;
        // A refusal leaves the whole tree as it was.
        EXPECT_EQ(fileTree(folder.path()), before) << testCase.what << ": left unchanged";
    }
}

TEST(DurableChunkStore, LowerCaseTwinFolderIsAnotherMeeting) {
    const TempDirectory folder;
    const DurableChunkStore store(folder.path());
    const std::string lowerCase = "e621e1f8-c36c-495a-93fc-0c247a3e6e5f";
    std::filesystem::create_directory(folder / lowerCase);
    // A folder named by the lower-case form of the same id, holding a foreign manifest, must not
    // count as the session. commit refuses until createSession makes the upper-case folder, and
    // the twin stays untouched beside it.
    std::ofstream(folder / lowerCase / "session.json") << "not this meeting's manifest";

    const AudioChunk chunk = sampleChunk(sessionID, 0);
    EXPECT_EQ(failureOf<MeetingError>([&] { store.commit(chunk, samplesOf(chunk)); }),
              "Die Sitzung wurde noch nicht angelegt.")
        << "a lower-case folder must not pass for the session";
    store.createSession(consentedSession());
    store.commit(chunk, samplesOf(chunk));
    EXPECT_EQ(entryNames(folder.path()),
              (std::vector<std::string>{"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", lowerCase}));
    EXPECT_EQ(entryNames(folder / lowerCase), std::vector<std::string>{"session.json"});
}

// The order of the writes, syncs and the rename is checked step by step by the fault walk below.
TEST(DurableChunkStore, CommitLeavesOnePrivateChunkFolderWithBothFilesAndNoPartialFolder) {
    const test::ScopedUmask umask(0);
    const StoreWithSession fixture(sessionID);
    const AudioChunk chunk = sampleChunk(sessionID, 3);

    const auto committed = fixture.store.commit(chunk, samplesOf(chunk));

    EXPECT_EQ(committed, fixture.store.chunkDirectory(chunk));
    EXPECT_EQ(entryNames(fixture.sessionFolder()), (std::vector<std::string>{chunk.id.text() + ".chunk", "session.json"}));
    EXPECT_EQ(entryNames(committed), (std::vector<std::string>{"audio.wav", "metadata.json"}));
    EXPECT_EQ(permissionsOf(committed), 0700u);
    EXPECT_EQ(permissionsOf(committed / "audio.wav"), 0600u);
    EXPECT_EQ(permissionsOf(committed / "metadata.json"), 0600u);
    // A 44-byte WAV header plus 2 bytes per 16-bit sample, so 16,000 samples would give 32,044
    // bytes.
    EXPECT_EQ(std::filesystem::file_size(committed / "audio.wav"), 44u + 2u * static_cast<std::uint64_t>(chunk.sampleCount));
    EXPECT_EQ(fileContent(committed / "audio.wav"), wavOf(chunk));
    EXPECT_EQ(fromJsonText<AudioChunk>(fileContent(committed / "metadata.json")), chunk);
}

TEST(DurableChunkStore, CommitRefusesBadInputBeforeTouchingAnything) {
    const StoreWithSession fixture(sessionID);
    AudioChunk tooLong = sampleChunk(sessionID, 0);
    tooLong.sampleCount = 960001;
    AudioChunk shortOfSamples = sampleChunk(sessionID, 1);
    shortOfSamples.sampleCount = 15999;
    const AudioChunk otherSession = sampleChunk(Uuid::random(), 0);
    struct Case {
        const char* what;
        AudioChunk chunk;
        std::size_t sampleCount;
        const char* message;
    };
    // Metadata validation refuses 960,001 samples even though the vector holds that many. A vector
    // longer or shorter than the count in the metadata is refused, and so is a chunk whose session
    // was never created. None of them writes.
    const Case cases[] = {
        {"960,001 samples", tooLong, 960001, "Ungültige Audioabschnitt-Metadaten."},
        {"16,000 samples for 15,999", shortOfSamples, 16000, "Sampleanzahl passt nicht zu den Metadaten."},
        {"no samples for one", sampleChunk(sessionID, 0), 0, "Sampleanzahl passt nicht zu den Metadaten."},
        {"session never created", otherSession, static_cast<std::size_t>(otherSession.sampleCount),
         "Die Sitzung wurde noch nicht angelegt."},
    };
    const auto before = fileTree(fixture.store.root());
    for (const Case& testCase : cases) {
        const std::vector<std::int16_t> samples(testCase.sampleCount, 7);
        EXPECT_EQ(failureOf<MeetingError>([&] { fixture.store.commit(testCase.chunk, samples); }), testCase.message)
            << testCase.what;
        EXPECT_EQ(fileTree(fixture.store.root()), before) << testCase.what;
    }
}

TEST(DurableChunkStore, LargestChunkCommits) {
    const StoreWithSession fixture(sessionID);
    AudioChunk chunk = sampleChunk(sessionID, 0);
    chunk.sampleCount = 960000;
    const auto committed = fixture.store.commit(chunk, samplesOf(chunk));
    // 960,000 samples, the most validate accepts, at 2 bytes each plus the 44-byte header make
    // 1,920,044 bytes.
    EXPECT_EQ(std::filesystem::file_size(committed / "audio.wav"), 1'920'044u);
}

TEST(DurableChunkStore, IdenticalRecommitOnlyReadsAndDifferentContentIsAConflict) {
    const StoreWithSession fixture(sessionID);
    const AudioChunk chunk = sampleChunk(sessionID, 2);
    const auto committed = fixture.store.commit(chunk, samplesOf(chunk));
    const auto before = fileTree(fixture.store.root());

    FaultInjectingFileSystem files;
    const DurableChunkStore journaled(fixture.store.root(), files);
    // Opening the store on an existing root takes only rootSteps, so any later journal entry
    // belongs to commit.
    ASSERT_EQ(files.stepCount(), rootSteps);
    EXPECT_EQ(journaled.commit(chunk, samplesOf(chunk)), committed);
    // Repeating the same chunk with the same samples writes nothing and returns the folder already
    // there.
    EXPECT_EQ(files.writingSteps(rootSteps), std::vector<std::string>{});
    EXPECT_EQ(fileTree(fixture.store.root()), before);

    struct Case {
        const char* what;
        std::function<void(AudioChunk&, std::vector<std::int16_t>&)> change;
    };
    // Any difference from the stored chunk counts as a conflict, down to one flipped sample bit or
    // a start moved by one representable step. The stored chunk stays as it was.
    const Case cases[] = {
        {"one sample", [](AudioChunk&, auto& samples) { samples[1234] ^= 1; }},
        {"last sample", [](AudioChunk&, auto& samples) { samples.back() ^= 0x100; }},
        {"start by the smallest step",
         [](AudioChunk& c, auto&) { c.startSeconds = std::nextafter(c.startSeconds, 1e9); }},
        {"sequence", [](AudioChunk& c, auto&) { c.sequence += 1; }},
        {"track", [](AudioChunk& c, auto&) { c.source = AudioSource::meeting; }},
        {"one sample more", [](AudioChunk& c, auto& samples) {
             c.sampleCount += 1;
             samples.push_back(0);
         }},
        {"one sample less", [](AudioChunk& c, auto& samples) {
             c.sampleCount -= 1;
             samples.pop_back();
         }},
    };
    for (const Case& testCase : cases) {
        AudioChunk changed = chunk;
        std::vector<std::int16_t> samples = samplesOf(chunk);
        testCase.change(changed, samples);
        EXPECT_EQ(failureOf<MeetingError>([&] { fixture.store.commit(changed, samples); }),
                  "Konflikt: Abschnitts-ID existiert mit anderem Inhalt.")
            << testCase.what;
        EXPECT_EQ(fileTree(fixture.store.root()), before) << testCase.what;
    }
}

TEST(DurableChunkStore, PlainFileWhereTheChunkFolderBelongsIsNeverReplaced) {
    const StoreWithSession fixture(sessionID);
    const AudioChunk chunk = sampleChunk(sessionID, 0);
    std::ofstream(fixture.store.chunkDirectory(chunk)) << "in the way";
    const auto before = fileTree(fixture.store.root());
    // Something other than a folder at the chunk path stops commit with a file-system error
    // instead of being replaced.
    EXPECT_THROW(fixture.store.commit(chunk, samplesOf(chunk)), std::system_error);
    EXPECT_EQ(fileTree(fixture.store.root()), before);
}

TEST(DurableChunkStore, FailureAtAnyStepOfACommitLeavesNoDamagedChunkAndTheSameChunkCommitsAgain) {
    const AudioChunk chunk = sampleChunk(sessionID, 4);
    const std::string partialFile = ".partial/";
    const std::string chunkName = chunk.id.text() + ".chunk";
    const std::string session = sessionID.text();
    // The clean sequence after the root steps runs as follows. The partial folder is made. Each
    // file is opened, made private, written and synced. The partial folder is synced and renamed
    // without replacing, then the session folder is synced. Failures of open and sync show store
    // messages, while the others pass the I/O error on.
    const std::vector<StepFault> table = {
        {"makeDirectory", ".partial", "<EIO>"},
        {"open", partialFile + "audio.wav", "Datei konnte nicht angelegt werden: audio.wav"},
        {"setPermissions", partialFile + "audio.wav", "<EIO>"},
        {"write", partialFile + "audio.wav", "<EIO>"},
        {"sync", partialFile + "audio.wav", "F_FULLFSYNC fehlgeschlagen: Input/output error"},
        {"open", partialFile + "metadata.json", "Datei konnte nicht angelegt werden: metadata.json"},
        {"setPermissions", partialFile + "metadata.json", "<EIO>"},
        {"write", partialFile + "metadata.json", "<EIO>"},
        {"sync", partialFile + "metadata.json", "F_FULLFSYNC fehlgeschlagen: Input/output error"},
        {"open", ".partial", "Verzeichnis kann nicht synchronisiert werden."},
        {"sync", ".partial", "Verzeichnissicherung fehlgeschlagen: Input/output error"},
        {"renameNoReplace", chunkName, "<EIO>"},
        {"open", session, "Verzeichnis kann nicht synchronisiert werden."},
        {"sync", session, "Verzeichnissicherung fehlgeschlagen: Input/output error"},
    };
    // Index of renameNoReplace in the table; failures at later indexes happen after the chunk
    // became visible.
    const std::size_t renameStep = 11;
    {
        const StoreWithSession fixture(sessionID);
        FaultInjectingFileSystem files;
        const DurableChunkStore store(fixture.store.root(), files);
        ASSERT_EQ(files.stepCount(), rootSteps);
        store.commit(chunk, samplesOf(chunk));
        // A clean run through the journaling file system must match the table step for step.
        expectSteps(files, rootSteps, table);
    }

    for (std::size_t index = 0; index < table.size(); ++index) {
        SCOPED_TRACE("failing step: " + std::string(table[index].operation) + " …" + table[index].pathEnd);
        const StoreWithSession fixture(sessionID);
        // Step numbers count from one, so rootSteps + index + 1 fails exactly table[index] of the
        // commit.
        FaultInjectingFileSystem files(rootSteps + index + 1);
        const DurableChunkStore failing(fixture.store.root(), files);

        EXPECT_EQ(failureText([&] { failing.commit(chunk, samplesOf(chunk)); }), table[index].failure);
        ASSERT_TRUE(files.faultInjected());

        // Only the two session-folder steps, at indexes 12 and 13, fail after the rename, so only
        // then is the chunk folder present.
        const bool visible = index > renameStep;
        EXPECT_EQ(std::filesystem::exists(fixture.store.chunkDirectory(chunk)), visible);
        const RecoveryReport afterFailure = fixture.store.recover();
        EXPECT_TRUE(afterFailure.problems.empty()) << afterFailure.problems.front();
        EXPECT_EQ(afterFailure.chunks, visible ? std::vector<AudioChunk>{chunk} : std::vector<AudioChunk>{});
        // A failed makeDirectory leaves no partial folder. Any failure from the first open through
        // the rename leaves exactly one, which recover lists as incomplete. After the rename there
        // is none.
        const std::size_t partials = index == 0 || visible ? 0 : 1;
        ASSERT_EQ(afterFailure.incompleteDirectories.size(), partials);

        // The retry succeeds on the healthy store and does not remove the old partial folder, so
        // recover reports the same incomplete folders afterwards.
        EXPECT_EQ(fixture.store.commit(chunk, samplesOf(chunk)), fixture.store.chunkDirectory(chunk));
        const RecoveryReport afterRetry = fixture.store.recover();
        EXPECT_TRUE(afterRetry.problems.empty());
        EXPECT_EQ(afterRetry.chunks, std::vector<AudioChunk>{chunk});
        EXPECT_EQ(afterRetry.incompleteDirectories, afterFailure.incompleteDirectories) << "a partial folder stays";
        EXPECT_EQ(fileContent(fixture.store.chunkDirectory(chunk) / "audio.wav"), wavOf(chunk));
    }
}

TEST(DurableChunkStore, ManifestIsCompleteOrAbsentWhicheverStepOfCreatingASessionFails) {
    const MeetingSession session = consentedSession();
    const std::string sessionName = sessionID.text();
    // Creating a session makes its folder and writes session.json through a .tmp file that is
    // opened, made private, written, synced and renamed. It then syncs the session folder and the
    // Meetings root.
    const std::vector<StepFault> table = {
        {"makeDirectory", sessionName, "<EIO>"},
        {"open", ".tmp", "<EIO>"},
        {"setPermissions", ".tmp", "<EIO>"},
        {"write", ".tmp", "<EIO>"},
        {"sync", ".tmp", "<EIO>"},
        {"rename", "session.json", "<EIO>"},
        {"open", sessionName, "<EIO>"},
        {"sync", sessionName, "<EIO>"},
        {"open", "Meetings", "Verzeichnis kann nicht synchronisiert werden."},
        {"sync", "Meetings", "Verzeichnissicherung fehlgeschlagen: Input/output error"},
    };
    // Index of the rename; from index 6 on, the manifest is already in place.
    const std::size_t renameStep = 5;
    {
        const TempDirectory folder;
        FaultInjectingFileSystem files;
        const DurableChunkStore store(folder / "Meetings", files);
        // The root does not exist yet, so one extra step creates it before createSession starts.
        ASSERT_EQ(files.stepCount(), rootSteps + 1) << "the root was created";
        store.createSession(session);
        expectSteps(files, rootSteps + 1, table);
    }

    // Each step fails either once or on every step from there on, which covers a single failure
    // and a file system that stays broken.
    for (const auto mode : {FaultInjectingFileSystem::Mode::once, FaultInjectingFileSystem::Mode::fromThenOn}) {
        for (std::size_t index = 0; index < table.size(); ++index) {
            SCOPED_TRACE("failing step: " + std::string(table[index].operation) + " …" + table[index].pathEnd +
                         (mode == FaultInjectingFileSystem::Mode::once ? " once" : " from then on"));
            const TempDirectory folder;
            const DurableChunkStore store(folder / "Meetings");
            FaultInjectingFileSystem files(rootSteps + index + 1, EIO, mode);
            // store creates the root without faults. failing then opens it with the fault plan in
            // rootSteps steps, so the fault hits table[index].
            const DurableChunkStore failing(store.root(), files);

            EXPECT_EQ(failureText([&] { failing.createSession(session); }), table[index].failure);
            const auto manifest = store.sessionDirectory(sessionID) / "session.json";
            // The manifest exists only when the rename succeeded, so below index 6 it is absent
            // and never half written.
            const bool written = index >= renameStep + 1;
            ASSERT_EQ(std::filesystem::exists(manifest), written) << "never a torn manifest";
            const AudioChunk chunk = sampleChunk(sessionID, 0);
            // A written manifest lets a commit proceed, while an absent one makes commit report
            // that the session was not created.
            if (written) {
                EXPECT_EQ(fromJsonText<MeetingSession>(fileContent(manifest)).toJson(), session.toJson());
                EXPECT_NO_THROW(store.commit(chunk, samplesOf(chunk)));
            } else {
                EXPECT_EQ(failureOf<MeetingError>([&] { store.commit(chunk, samplesOf(chunk)); }),
                          "Die Sitzung wurde noch nicht angelegt.");
            }
            // Only a failed makeDirectory leaves nothing behind. After any later failure the
            // session folder exists, and createSession refuses it as an existing session.
            if (index == 0) {
                EXPECT_NO_THROW(store.createSession(session)) << "nothing was created";
            } else {
                EXPECT_EQ(failureOf<MeetingError>([&] { store.createSession(session); }), "Die Sitzung existiert bereits.");
            }
        }
    }
}

}  // namespace varnelo
