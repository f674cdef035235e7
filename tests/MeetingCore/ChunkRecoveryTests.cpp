/*
 * Tests DurableChunkStore::recover, which scans the store root's session folders and returns
 * complete chunks, partial entries and problem strings, leaving the disk unchanged. TwoSessions
 * builds a first session with chunks 0 and 1 and a second session with chunk 0. Each damage case
 * breaks either chunk 1 or the first session's manifest or folder. It then expects exactly one
 * problem, named after the broken entry, while every chunk not under that entry is still reported.
 * Other tests cover foreign entries in the root, ordering by start time, partial entries being
 * listed but not read, sessions marked audio-removed, and a root that cannot be listed.
 */
#include "MeetingCore/DurableChunkStore.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "support/ChunkPrinting.hpp"
#include "support/FaultInjectingFileSystem.hpp"
#include "support/FileTree.hpp"
#include "support/SampleChunks.hpp"
#include "support/StoreWithSession.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <system_error>

namespace varnelo {
namespace {

using test::fileTree;
using test::sampleChunk;
using test::samplesOf;
using test::StoreWithSession;

// Fixed ids; the damage test expects a descending sessionID sort to list the first session's chunk
// before the second's.
const Uuid firstSession = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const Uuid secondSession = *Uuid::parse("0B1E6C3A-94D2-4F7B-8E55-2D7A9C1F3B60");

// Gives the lower-case form of an id's text; the cases below expect folders named this way to be
// rejected.
std::string lowerCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Replaces the whole file with content, writing bytes unchanged.
void write(const std::filesystem::path& file, const std::string& content) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
}

// Parses the JSON file, lets change edit it, and rewrites it compactly, so a single field is
// damaged while the rest stays valid.
std::string changedJson(const std::filesystem::path& file, const std::function<void(Json&)>& change) {
    Json json = parseJson(test::fileContent(file));
    change(json);
    write(file, json.dump());
    return json.dump();
}

// Commits sample data for the chunk and returns it, so fixtures can compare against what recovery
// reports.
AudioChunk commitSample(const DurableChunkStore& store, const Uuid& session, std::int64_t sequence) {
    const AudioChunk chunk = sampleChunk(session, sequence);
    store.commit(chunk, samplesOf(chunk));
    return chunk;
}

// Two sessions: the first with chunks 0 and 1 (chunk 1 is the one the cases damage), the
// second with chunk 0, which no damage of the first session may affect.
struct TwoSessions : StoreWithSession {
    // The base class creates the first session; the second is created here, and both get committed
    // chunks.
    TwoSessions() : StoreWithSession(firstSession) {
        store.createSession(test::consentedSession(secondSession));
        intact = commitSample(store, firstSession, 0);
        damaged = commitSample(store, firstSession, 1);
        other = commitSample(store, secondSession, 0);
    }
    // Folder of chunk 1, the one every chunk-damage case breaks.
    std::filesystem::path damagedFolder() const { return store.chunkDirectory(damaged); }

    AudioChunk intact;
    AudioChunk damaged;
    AudioChunk other;
};

}  // namespace

// The root holds an unrelated folder, a folder named id + ".old", and a plain and a hidden file.
// None of them may count as a session, chunk, partial entry or problem.
TEST(ChunkRecovery, EmptyRootAndForeignEntriesGiveAnEmptyReport) {
    const test::TempDirectory folder;
    const DurableChunkStore store(folder.path());
    std::filesystem::create_directory(folder / "Archiv");
    std::filesystem::create_directory(folder / (firstSession.text() + ".old"));
    write(folder / "notes.txt", "x");
    write(folder / ".hidden", "x");
    const RecoveryReport report = store.recover();
    EXPECT_TRUE(report.chunks.empty());
    EXPECT_TRUE(report.incompleteDirectories.empty());
    EXPECT_TRUE(report.problems.empty());
}

TEST(ChunkRecovery, ReportsChunksOfAllSessionsByStartAndListsPartialFoldersWithoutReadingThem) {
    TwoSessions fixture;
    // Equal starts across tracks and sessions, and starts that are not in sequence order.
    AudioChunk meetingTrack = sampleChunk(firstSession, 7);
    meetingTrack.source = AudioSource::meeting;
    meetingTrack.startSeconds = 10.0;
    fixture.store.commit(meetingTrack, samplesOf(meetingTrack));
    AudioChunk early = sampleChunk(secondSession, 8);
    early.startSeconds = 2.5;
    fixture.store.commit(early, samplesOf(early));

    // A partial chunk folder with torn metadata and a partial plain file must both be listed. The
    // stray "Audio" folder and events.json must be ignored.
    const auto partialFolder = fixture.sessionFolder() / ("." + sampleChunk(firstSession, 9).id.text() + ".X.partial");
    std::filesystem::create_directory(partialFolder);
    write(partialFolder / "metadata.json", "torn");
    const auto partialFile = fixture.store.sessionDirectory(secondSession) / ".leftover.partial";
    write(partialFile, "");
    std::filesystem::create_directory(fixture.sessionFolder() / "Audio");
    write(fixture.sessionFolder() / "events.json", "not read either");

    // Recovering through a journaling file system records every step, so reads inside partial
    // entries or of events.json can be detected.
    test::FaultInjectingFileSystem files;
    const RecoveryReport report = DurableChunkStore(fixture.store.root(), files).recover();

    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    // Equal starts keep the order in which the folders were listed.
    std::vector<AudioChunk> found;
    // Builds the expected order independently: every .chunk folder's metadata in listing order,
    // then a stable sort by start, so ties keep listing order.
    for (const auto& session : std::filesystem::directory_iterator(fixture.store.root())) {
        for (const auto& entry : std::filesystem::directory_iterator(session.path())) {
            if (entry.path().extension() == ".chunk") {
                found.push_back(fromJsonText<AudioChunk>(test::fileContent(entry.path() / "metadata.json")));
            }
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.startSeconds < b.startSeconds; });
    EXPECT_EQ(report.chunks, found);
    ASSERT_EQ(report.chunks.size(), 5u);
    // Chunk 0 of each session starts at 0.0, so the two tie at the front, and the 2.5 s chunk
    // comes next.
    EXPECT_EQ(report.chunks[0].startSeconds, 0.0);
    EXPECT_EQ(report.chunks[1].startSeconds, 0.0);
    EXPECT_EQ(report.chunks[2], early);

    std::vector<std::filesystem::path> partials = report.incompleteDirectories;
    std::sort(partials.begin(), partials.end());
    EXPECT_EQ(partials, (std::vector<std::filesystem::path>{partialFile, partialFolder}));
    // No journal step may name a partial entry or events.json.
    for (const std::string& step : files.journal()) {
        EXPECT_EQ(step.find(".partial"), std::string::npos) << "read inside a partial folder: " << step;
        EXPECT_EQ(step.find("events.json"), std::string::npos) << step;
    }
}

TEST(ChunkRecovery, EachDamagedFolderIsOneProblemAndEverythingElseIsStillReported) {
    const std::string chunkProblem = "<damaged chunk>";
    const std::string sessionProblem = "<first session>";
    struct Case {
        const char* what;
        // Damages the fixture; returns the name the problem must start with.
        std::function<std::string(TwoSessions&)> damage;
        // The description after "<name>: ", or "" when any description will do.
        std::string description;
    };
    const std::string wavProblem = "WAV-Datei ist beschädigt oder hat ein unerwartetes Format.";
    const std::string foreignChunk = "Abschnitt gehört nicht zur erwarteten Sitzung.";
    const std::string foreignManifest = "Sitzungsmanifest stimmt nicht mit dem Verzeichnis überein.";
    // A chunk problem is named after the chunk folder's file name.
    const auto chunkName = [](TwoSessions& f) { return f.damagedFolder().filename().string(); };
    // Moves chunk 1's folder to a new name in the same session and returns that name as the
    // expected problem name.
    const auto renameChunk = [](TwoSessions& f, const std::string& name) {
        std::filesystem::rename(f.damagedFolder(), f.sessionFolder() / name);
        return name;
    };
    const Case cases[] = {
        {"metadata missing",
         [&](TwoSessions& f) {
             // Cases with an empty description accept any text after "name: ".
             std::filesystem::remove(f.damagedFolder() / "metadata.json");
             return chunkName(f);
         },
         ""},
        {"metadata not JSON",
         [&](TwoSessions& f) {
             write(f.damagedFolder() / "metadata.json", "{\"id\":");
             return chunkName(f);
         },
         ""},
        {"metadata without sampleRate",
         [&](TwoSessions& f) {
             changedJson(f.damagedFolder() / "metadata.json", [](Json& j) { j.erase("sampleRate"); });
             return chunkName(f);
         },
         ""},
        {"sample rate 48000",
         [&](TwoSessions& f) {
             changedJson(f.damagedFolder() / "metadata.json", [](Json& j) { j["sampleRate"] = 48000; });
             return chunkName(f);
         },
         "Ungültige Audioabschnitt-Metadaten."},
        {"negative start",
         [&](TwoSessions& f) {
             changedJson(f.damagedFolder() / "metadata.json", [](Json& j) { j["startSeconds"] = -0.001; });
             return chunkName(f);
         },
         "Ungültige Audioabschnitt-Metadaten."},
        {"chunk of the other session",
         [&](TwoSessions& f) {
             changedJson(f.damagedFolder() / "metadata.json", [](Json& j) { j["sessionID"] = secondSession.text(); });
             return chunkName(f);
         },
         foreignChunk},
        {"folder named after another id", [&](TwoSessions& f) { return renameChunk(f, Uuid::random().text() + ".chunk"); },
         foreignChunk},
        {"folder named with the lower-case id",
         [&](TwoSessions& f) { return renameChunk(f, lowerCased(f.damaged.id.text()) + ".chunk"); }, foreignChunk},
        {"audio one sample short",
         [&](TwoSessions& f) {
             const auto audio = f.damagedFolder() / "audio.wav";
             // Removing 2 bytes drops exactly one 16-bit sample, so the WAV size no longer
             // matches.
             std::filesystem::resize_file(audio, std::filesystem::file_size(audio) - 2);
             return chunkName(f);
         },
         wavProblem},
        {"audio one byte longer",
         [&](TwoSessions& f) {
             std::ofstream(f.damagedFolder() / "audio.wav", std::ios::binary | std::ios::app) << 'x';
             return chunkName(f);
         },
         wavProblem},
        {"audio header says 44100 Hz",
         [&](TwoSessions& f) {
             // Overwrites 4 header bytes at offset 24 in place, keeping the file's length, so only
             // the header content differs.
             std::fstream audio(f.damagedFolder() / "audio.wav", std::ios::binary | std::ios::in | std::ios::out);
             audio.seekp(24);
             audio.write("\x44\xAC\x00\x00", 4);
             return chunkName(f);
         },
         wavProblem},
        {"audio missing",
         [&](TwoSessions& f) {
             std::filesystem::remove(f.damagedFolder() / "audio.wav");
             return chunkName(f);
         },
         ""},
        {"plain file instead of the chunk folder",
         [&](TwoSessions& f) {
             std::filesystem::remove_all(f.damagedFolder());
             // The chunk's folder name now holds a plain file.
             write(f.damagedFolder(), "x");
             return chunkName(f);
         },
         ""},
        {"manifest missing",
         [&](TwoSessions& f) {
             // Manifest damage breaks the whole first session, so its problem is named after the
             // session folder.
             std::filesystem::remove(f.sessionFolder() / "session.json");
             return sessionProblem;
         },
         ""},
        {"manifest torn",
         [&](TwoSessions& f) {
             const std::string manifest = test::fileContent(f.sessionFolder() / "session.json");
             write(f.sessionFolder() / "session.json", manifest.substr(0, manifest.size() / 2));
             return sessionProblem;
         },
         ""},
        {"manifest without consent",
         [&](TwoSessions& f) {
             changedJson(f.sessionFolder() / "session.json", [](Json& j) { j.erase("consentConfirmed"); });
             return sessionProblem;
         },
         ""},
        {"manifest schema 2",
         [&](TwoSessions& f) {
             changedJson(f.sessionFolder() / "session.json", [](Json& j) { j["schemaVersion"] = 2; });
             return sessionProblem;
         },
         foreignManifest},
        {"manifest of another session",
         [&](TwoSessions& f) {
             changedJson(f.sessionFolder() / "session.json", [](Json& j) { j["id"] = Uuid::random().text(); });
             return sessionProblem;
         },
         foreignManifest},
        {"session folder named in lower case",
         [&](TwoSessions& f) {
             // The renamed folder's name becomes the problem name.
             const std::string name = lowerCased(firstSession.text());
             std::filesystem::rename(f.sessionFolder(), f.store.root() / name);
             return name;
         },
         foreignManifest},
    };

    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        TwoSessions fixture;
        std::string name = testCase.damage(fixture);
        // A broken first session hides all of its chunks. That is the case when the name is the
        // session placeholder or a bare id, as with the lower-case folder; chunk names end in
        // ".chunk" and don't parse.
        const bool sessionFails = name == sessionProblem || Uuid::parse(name).has_value();
        // The placeholder becomes the first session's folder name for the prefix check.
        if (name == sessionProblem) name = firstSession.text();
        // A snapshot of the whole tree, to show that recovery writes, moves and deletes nothing.
        const auto before = fileTree(fixture.store.root());

        const RecoveryReport report = fixture.store.recover();

        ASSERT_EQ(report.problems.size(), 1u);
        const std::string& problem = report.problems.front();
        // The problem starts with "name: " and has text after it.
        EXPECT_EQ(problem.rfind(name + ": ", 0), 0u) << problem;
        EXPECT_GT(problem.size(), name.size() + 2) << "a description follows the name";
        if (!testCase.description.empty()) {
            EXPECT_EQ(problem, name + ": " + testCase.description);
        }
        // For example, "manifest missing" leaves only the second session's chunk, while "audio
        // missing" keeps chunk 0 of the first session as well.
        const std::vector<AudioChunk> expected =
            sessionFails ? std::vector<AudioChunk>{fixture.other} : std::vector<AudioChunk>{fixture.intact, fixture.other};
        std::vector<AudioChunk> reported = report.chunks;
        std::sort(reported.begin(), reported.end(), [](const auto& a, const auto& b) { return a.sessionID > b.sessionID; });
        EXPECT_EQ(reported, expected);
        // The fixture has no partial entries, and damage must not create any.
        EXPECT_TRUE(report.incompleteDirectories.empty());
        EXPECT_EQ(fileTree(fixture.store.root()), before) << "recovery changes nothing";
    }
}

// With audio-removed.json present, the session is skipped entirely, including its missing
// manifest, missing audio and partial folder.
TEST(ChunkRecovery, SessionWhoseAudioWasRemovedIsLeftOutEvenWhenDamaged) {
    TwoSessions fixture;
    std::filesystem::remove(fixture.damagedFolder() / "audio.wav");
    std::filesystem::remove(fixture.sessionFolder() / "session.json");
    std::filesystem::create_directory(fixture.sessionFolder() / ".x.partial");
    write(fixture.sessionFolder() / "audio-removed.json", "{}");
    const RecoveryReport report = fixture.store.recover();
    EXPECT_TRUE(report.problems.empty());
    EXPECT_TRUE(report.incompleteDirectories.empty());
    EXPECT_EQ(report.chunks, std::vector<AudioChunk>{fixture.other});
}

// A plain file where the root folder should be makes recover throw std::system_error; the test
// name says this is the only way it fails.
TEST(ChunkRecovery, FailsOnlyWhenTheRootCannotBeListed) {
    StoreWithSession fixture(firstSession);
    std::filesystem::remove_all(fixture.store.root());
    write(fixture.store.root(), "a file where the meetings folder is expected");
    EXPECT_THROW(fixture.store.recover(), std::system_error);
}

}  // namespace varnelo
