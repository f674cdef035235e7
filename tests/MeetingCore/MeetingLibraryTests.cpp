/*
 * Tests MeetingLibrary, which keeps a LibrarySnapshot of projects, meeting entries and custom
 * fields in memory and mirrors it in a private library.json in the data folder. Loading checks the
 * version and the JSON shape. update() runs a body on a copy of the snapshot, checks the result,
 * writes the file and only then replaces memory; updateMeeting() does the same for a single entry.
 * The file-fault tests count the file-system steps of loading, then fail each later step in turn
 * to show that memory and file still agree. Static functions append session events to a separate
 * events.json.
 */
#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/MeetingLibrary.hpp"

#include "support/Failures.hpp"
#include "support/FaultInjectingFileSystem.hpp"
#include "support/FileTree.hpp"
#include "support/JsonRecordChecks.hpp"
#include "support/ScopedUmask.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace varnelo {
namespace {

using test::fileContent;
using test::meetingErrorOf;
using test::noFailure;
using test::TempDirectory;

// The message expected for structural faults such as blank titles, unknown projects and duplicate
// ids.
const std::string invalidLibrary = "Ungültige Bibliotheksdaten.";
const Uuid projectA = *Uuid::parse("A1000000-0000-4000-8000-0000000000A1");
const Uuid projectB = *Uuid::parse("B1000000-0000-4000-8000-0000000000B1");
const Uuid meetingA = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const Uuid meetingB = *Uuid::parse("0B7A1C2D-3E4F-4A5B-8C6D-7E8F9A0B1C2D");
const Uuid fieldA = *Uuid::parse("F1000000-0000-4000-8000-0000000000F1");

// Writes the test files through the same atomic replace the library uses.
void writeText(const std::filesystem::path& file, const std::string& text) {
    DurableFiles::replaceAtomically(file, bytesOf(text));
}

// A fixed creation time with a fractional part, so entries compare equal after a round trip
// through the file.
MeetingEntry entry(const Uuid& id, std::string title, std::optional<Uuid> project = std::nullopt) {
    MeetingSession session(id, std::move(title), "firefox-esr", std::nullopt, true);
    session.createdAt = Date(700'000'000.25);
    return MeetingEntry(session, project);
}

// Two projects, two meetings (one with details), one custom field: what a used library holds.
void fill(LibrarySnapshot& snapshot) {
    snapshot.projects = {{projectA, "Kunden"}, {projectB, "Intern"}};
    MeetingEntry detailed = entry(meetingA, "Kickoff Acme", projectA);
    detailed.metadata = MeetingMetadata{{"Anna", "Ben"}, {{fieldA, "Kunde", "Acme"}}, std::vector<std::string>{"Acme"}};
    detailed.notes = "Angebot bis Freitag";
    snapshot.meetings = {detailed, entry(meetingB, "Neues Meeting")};
    snapshot.customFields = std::vector<MeetingFieldDefinition>{{fieldA, "Kunde"}};
}

// The folder is declared before the library, so it exists before the library's constructor uses
// its path and is removed only after the library is destroyed.
struct FilledLibrary {
    FilledLibrary() { library.update(fill); }
    TempDirectory folder;
    MeetingLibrary library{folder.path()};
    std::filesystem::path file() const { return folder / "library.json"; }
};

}  // namespace

// Umask 0 means the 0700 modes come from the library itself. Both missing levels are created, and
// no file appears until the first update.
TEST(MeetingLibrary, ANewDataFolderIsCreatedPrivateAndStartsEmptyWithoutWritingAFile) {
    const test::ScopedUmask umask(0);
    const TempDirectory folder;
    const auto root = folder / "neu" / "Varnelo";

    const MeetingLibrary library(root);

    EXPECT_EQ(library.snapshot(), LibrarySnapshot{});
    EXPECT_EQ(test::permissionsOf(root), 0700u);
    EXPECT_EQ(test::permissionsOf(folder / "neu"), 0700u);
    EXPECT_TRUE(test::entryNames(root).empty());
}

// For each case a file is written, then the library is constructed from it. An unknown version
// raises invalidData, while a missing required key, a missing list or broken JSON raise
// JsonCodingError. In every case the file is left byte for byte as written.
TEST(MeetingLibrary, LoadingRefusesUnknownVersionsAndMalformedFilesWithoutTouchingThem) {
    const std::string entryText = R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","title":"Kickoff","createdAt":1.5,)"
                                  R"("pinned":false,"notes":"","state":"completed","duration":12.5,"chunkCount":2})";
    const struct {
        const char* name;
        std::string file;
        std::string expected;
    } cases[] = {
        {"version 2", R"({"version":2,"projects":[],"meetings":[]})", "Unbekannte Bibliotheksversion."},
        {"an entry without pinned",
         R"({"version":1,"projects":[],"meetings":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","title":"K",)"
         R"("createdAt":1,"notes":"","state":"completed","duration":1,"chunkCount":0}]})",
         "<coding error>"},
        {"no meetings key", R"({"version":1,"projects":[]})", "<coding error>"},
        {"not JSON", "{\"version\":1,", "<coding error>"},
        {"a valid file", R"({"version":1,"projects":[],"meetings":[)" + entryText + "]}", noFailure},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const TempDirectory folder;
        writeText(folder / "library.json", testCase.file);
        std::string outcome = noFailure;
        try {
            const MeetingLibrary library(folder.path());
        } catch (const MeetingError& error) {
            EXPECT_EQ(error.kind(), MeetingError::Kind::invalidData);
            outcome = error.message();
        } catch (const JsonCodingError&) {
            outcome = "<coding error>";
        }
        EXPECT_EQ(outcome, testCase.expected);
        EXPECT_EQ(fileContent(folder / "library.json"), testCase.file);
    }
}

// Explicit nulls count as absent, an unknown key is ignored, a lowercase id parses to the same
// Uuid and state accepts a string outside the usual values.
TEST(MeetingLibrary, LoadingReadsAbsentAndNullOptionalsAsAbsent) {
    const TempDirectory folder;
    writeText(folder / "library.json",
              R"({"version":1,"customFields":null,"projects":[],"meetings":[{"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f",)"
              R"("title":"Kickoff","createdAt":1.5,"projectID":null,"pinned":true,"notes":"n","metadata":null,)"
              R"("state":"archiviert","duration":12.5,"chunkCount":2,"automaticTitlePending":null,"unknown":7}]})");

    const MeetingLibrary library(folder.path());

    ASSERT_EQ(library.snapshot().meetings.size(), 1u);
    const MeetingEntry& loaded = library.snapshot().meetings[0];
    EXPECT_EQ(loaded.id, meetingA);
    EXPECT_FALSE(loaded.projectID || loaded.metadata || loaded.automaticTitlePending);
    EXPECT_EQ(loaded.state, "archiviert");
    EXPECT_FALSE(library.snapshot().customFields.has_value());
}

TEST(MeetingLibrary, UpdateStoresTheCheckedSnapshotInMemoryAndInAPrivateFile) {
    const test::ScopedUmask umask(0);
    const TempDirectory folder;
    writeText(folder / "library.json", R"({"version":1,"projects":[],"meetings":[]})");
    // The file starts as 0644; the test expects the update to leave it 0600.
    std::filesystem::permissions(folder / "library.json", std::filesystem::perms(0644));
    MeetingLibrary library(folder.path());

    library.update([](LibrarySnapshot& snapshot) {
        fill(snapshot);
        snapshot.customFields = std::vector<MeetingFieldDefinition>{{fieldA, "  Kunde \n"}};
    });

    // The field name "  Kunde \n" is stored trimmed, because the update keeps the checked form of
    // the definitions.
    EXPECT_EQ(library.snapshot().customFields, (std::vector<MeetingFieldDefinition>{{fieldA, "Kunde"}}))
        << "definitions are kept as their check returns them";
    EXPECT_EQ(test::permissionsOf(folder / "library.json"), 0600u);
    EXPECT_EQ(MeetingLibrary(folder.path()).snapshot(), library.snapshot()) << "the file holds what memory holds";
    // Only library.json is left in the folder, so no temporary file from the atomic write remains.
    EXPECT_EQ(test::entryNames(folder.path()), std::vector<std::string>{"library.json"});
}

// The loaded file has no customFields key; even an empty update rewrites it with the list written
// as [].
TEST(MeetingLibrary, AnUpdateThatChangesNothingStillWritesTheFieldList) {
    const TempDirectory folder;
    writeText(folder / "library.json", R"({"version":1,"projects":[],"meetings":[]})");
    MeetingLibrary library(folder.path());

    library.update([](LibrarySnapshot&) {});

    EXPECT_EQ(parseJson(fileContent(folder / "library.json")),
              parseJson(R"({"version":1,"projects":[],"meetings":[],"customFields":[]})"));
}

// Each case runs on a fresh FilledLibrary. A failure must restore both the in-memory snapshot and
// the file. Duplicate project names pass, duplicate ids do not, and reserved field names get their
// own message.
TEST(MeetingLibrary, AFailingUpdateLeavesMemoryAndFileAsTheyWere) {
    const std::string tooLongMetadata = "Meeting-Angaben sind zu lang oder ungültig.";
    const struct {
        const char* name;
        std::function<void(LibrarySnapshot&)> body;
        std::string expected;
    } cases[] = {
        {"a title of blanks and a line break", [](LibrarySnapshot& s) { s.meetings[1].title = "  \n"; },
         invalidLibrary},
        {"an unknown project", [](LibrarySnapshot& s) { s.meetings[1].projectID = fieldA; }, invalidLibrary},
        {"a deleted project still in use", [](LibrarySnapshot& s) { s.projects.erase(s.projects.begin()); },
         invalidLibrary},
        {"two projects with one id", [](LibrarySnapshot& s) { s.projects[1].id = projectA; }, invalidLibrary},
        {"two entries with one id", [](LibrarySnapshot& s) { s.meetings[1].id = meetingA; }, invalidLibrary},
        {"a blank project name", [](LibrarySnapshot& s) { s.projects[1].name = "\t"; }, invalidLibrary},
        {"a reserved field name", [](LibrarySnapshot& s) { s.customFields->push_back({projectB, "Datum"}); },
         "Bis zu 20 eindeutige Feldnamen mit 1–60 Zeichen verwenden. Teilnehmer, Datum, Uhrzeit und "
         "Inhaltsüberschriften sind bereits reserviert."},
        {"metadata over its limits",
         [](LibrarySnapshot& s) { s.meetings[0].metadata->participants.push_back(" "); }, tooLongMetadata},
        {"a body that fails after changing the copy",
         [](LibrarySnapshot& s) {
             // Clearing the meetings before throwing shows that the body changes only a copy.
             s.meetings.clear();
             throw MeetingError::invalidData("abgebrochen");
         },
         "abgebrochen"},
        {"two projects of one name are fine", [](LibrarySnapshot& s) { s.projects[1].name = "Kunden"; }, noFailure},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        FilledLibrary filled;
        const LibrarySnapshot before = filled.library.snapshot();
        const std::string fileBefore = fileContent(filled.file());

        // The outcome is the message of an invalidData error, or noFailure when the update
        // succeeds.
        const std::string outcome =
            meetingErrorOf(MeetingError::Kind::invalidData, [&] { filled.library.update(testCase.body); });

        EXPECT_EQ(outcome, testCase.expected);
        if (outcome == noFailure) continue;
        EXPECT_EQ(filled.library.snapshot(), before);
        EXPECT_EQ(fileContent(filled.file()), fileBefore);
    }
}

// A first run counts the steps that loading takes. Each pass then fails step loadingSteps + 1, + 2
// and so on. Any system_error must leave memory, file and folder as they were. The loop ends on
// the first pass where no fault is injected, which means every step of the update succeeded.
TEST(MeetingLibrary, AFileFaultAtAnyStepOfAnUpdateLeavesMemoryAndFileAsTheyWere) {
    const TempDirectory folder;
    MeetingLibrary(folder.path()).update(fill);
    const std::string fileBefore = fileContent(folder / "library.json");
    std::size_t loadingSteps = 0;
    {
        test::FaultInjectingFileSystem counting;
        const MeetingLibrary library(folder.path(), counting);
        loadingSteps = counting.stepCount();
    }

    for (std::size_t step = 1;; ++step) {
        SCOPED_TRACE("failing step " + std::to_string(step));
        test::FaultInjectingFileSystem files(loadingSteps + step);
        MeetingLibrary library(folder.path(), files);
        const LibrarySnapshot before = library.snapshot();
        try {
            library.update([](LibrarySnapshot& snapshot) { snapshot.meetings[0].pinned = true; });
        } catch (const std::system_error&) {
            EXPECT_EQ(library.snapshot(), before);
            EXPECT_EQ(fileContent(folder / "library.json"), fileBefore);
            // A failed write must not leave a temporary file beside library.json.
            EXPECT_EQ(test::entryNames(folder.path()), std::vector<std::string>{"library.json"});
        }
        if (!files.faultInjected()) {
            // More than three steps must pass before no fault is injected, since the update
            // writes, syncs and renames.
            EXPECT_GT(step, 3u) << "an update writes, syncs and renames";
            EXPECT_TRUE(library.snapshot().meetings[0].pinned);
            break;
        }
    }
}

// Once the whole snapshot was checked, updates check and encode only what changed; the file
// must still hold exactly what the one JSON writer makes of the whole snapshot.
TEST(MeetingLibrary, EveryKindOfChangeLeavesTheFileAsTheWriterMakesItOfTheWholeSnapshot) {
    const Uuid meetingC = *Uuid::parse("C1000000-0000-4000-8000-0000000000C1");
    const struct {
        const char* name;
        std::function<void(MeetingLibrary&)> change;
    } steps[] = {
        {"an entry inserted at the front",
         [&](MeetingLibrary& library) {
             library.update([&](LibrarySnapshot& s) { s.meetings.insert(s.meetings.begin(), entry(meetingC, "Neu")); });
         }},
        {"one entry changed alone",
         [](MeetingLibrary& library) { library.updateMeeting(meetingA, [](MeetingEntry& e) { e.chunkCount += 3; }); }},
        {"entries reordered", [](MeetingLibrary& library) {
             library.update([](LibrarySnapshot& s) { std::reverse(s.meetings.begin(), s.meetings.end()); });
         }},
        {"a field renamed and a project renamed", [](MeetingLibrary& library) {
             library.update([](LibrarySnapshot& s) {
                 s.customFields = std::vector<MeetingFieldDefinition>{{fieldA, " Auftraggeber "}};
                 s.projects[0].name = "Kundschaft";
             });
         }},
        {"an entry removed", [](MeetingLibrary& library) {
             library.update([](LibrarySnapshot& s) { s.meetings.erase(s.meetings.begin() + 1); });
         }},
        {"details of the entry in the middle", [&](MeetingLibrary& library) {
             library.updateMeeting(meetingC, [](MeetingEntry& e) { e.metadata = MeetingMetadata{{"Chris"}, {}, std::nullopt}; });
         }},
    };
    FilledLibrary filled;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(filled.library);
        EXPECT_EQ(fileContent(filled.file()), writeJson(encodeJson(filled.library.snapshot())));
        EXPECT_EQ(MeetingLibrary(filled.folder.path()).snapshot(), filled.library.snapshot());
    }
    // The renamed field is stored trimmed, as "Auftraggeber".
    EXPECT_EQ(filled.library.snapshot().customFields, (std::vector<MeetingFieldDefinition>{{fieldA, "Auftraggeber"}}));
}

// The stored file gets a blank participant in the first entry. Changing only the second entry,
// through update or updateMeeting, still fails on the first update after loading, and file and
// memory stay unchanged. Once the entry is repaired, updateMeeting checks only the entry it
// changes.
TEST(MeetingLibrary, TheFirstUpdateOfALoadedFileChecksEveryEntryAndLaterOnesTheChangedOnes) {
    const TempDirectory folder;
    MeetingLibrary(folder.path()).update(fill);
    // Written by hand, or by an older version: the first entry's details do not pass the checks.
    Json content = parseJson(fileContent(folder / "library.json"));
    content["meetings"][0]["metadata"]["participants"].push_back("  ");
    writeText(folder / "library.json", writeJson(content));
    const std::string stored = fileContent(folder / "library.json");
    const std::string badDetails = "Meeting-Angaben sind zu lang oder ungültig.";

    for (const auto& change : std::vector<std::function<void(MeetingLibrary&)>>{
             [](MeetingLibrary& library) { library.update([](LibrarySnapshot& s) { s.meetings[1].pinned = true; }); },
             [](MeetingLibrary& library) { library.updateMeeting(meetingB, [](MeetingEntry& e) { e.pinned = true; }); },
         }) {
        MeetingLibrary library(folder.path());
        EXPECT_EQ(meetingErrorOf(MeetingError::Kind::invalidData, [&] { change(library); }), badDetails);
        EXPECT_EQ(fileContent(folder / "library.json"), stored);
        EXPECT_FALSE(library.snapshot().meetings[1].pinned);
    }

    MeetingLibrary repaired(folder.path());
    repaired.update([](LibrarySnapshot& s) { s.meetings[0].metadata->participants.pop_back(); });
    const struct {
        const char* name;
        std::function<void(MeetingEntry&)> change;
        std::string expected;
    } cases[] = {
        {"a blank title", [](MeetingEntry& e) { e.title = " "; }, invalidLibrary},
        {"an unknown project", [](MeetingEntry& e) { e.projectID = fieldA; }, invalidLibrary},
        {"details over their limits", [](MeetingEntry& e) { e.metadata->participants.push_back(""); }, badDetails},
        {"another id", [](MeetingEntry& e) { e.id = meetingB; }, invalidLibrary},
        {"a project that exists", [](MeetingEntry& e) { e.projectID = projectB; }, noFailure},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const LibrarySnapshot before = repaired.snapshot();
        const std::string fileBefore = fileContent(folder / "library.json");
        // Blank titles, unknown projects, oversized details and changing the entry's id all fail
        // on the edited entry alone; moving it to an existing project succeeds.
        EXPECT_EQ(meetingErrorOf(MeetingError::Kind::invalidData, [&] { repaired.updateMeeting(meetingA, testCase.change); }),
                  testCase.expected);
        if (testCase.expected == noFailure) continue;
        EXPECT_EQ(repaired.snapshot(), before);
        EXPECT_EQ(fileContent(folder / "library.json"), fileBefore);
    }
    EXPECT_EQ(repaired.snapshot().meeting(meetingA)->projectID, projectB);

    const std::string fileBefore = fileContent(folder / "library.json");
    // updateMeeting with an id that is in no entry neither throws nor writes the file.
    repaired.updateMeeting(Uuid::random(), [](MeetingEntry& e) { e.pinned = true; });
    EXPECT_EQ(fileContent(folder / "library.json"), fileBefore) << "no such meeting: nothing written";
}

TEST(MeetingLibrary, AFileFaultAtAnyStepOfALaterUpdateLeavesMemoryAndFileInAgreement) {
    const TempDirectory folder;
    MeetingLibrary(folder.path()).update(fill);
    const auto firstUpdate = [](MeetingLibrary& library) { library.update([](LibrarySnapshot&) {}); };
    std::size_t stepsBefore = 0;
    {
        test::FaultInjectingFileSystem counting;
        MeetingLibrary library(folder.path(), counting);
        firstUpdate(library);
        stepsBefore = counting.stepCount();
    }
    const std::string fileBefore = fileContent(folder / "library.json");
    const struct {
        const char* name;
        std::function<void(MeetingLibrary&)> change;
    } changes[] = {
        {"one entry", [](MeetingLibrary& l) { l.updateMeeting(meetingA, [](MeetingEntry& e) { e.chunkCount = 7; }); }},
        {"the snapshot", [](MeetingLibrary& l) { l.update([](LibrarySnapshot& s) { s.meetings[0].chunkCount = 7; }); }},
    };
    for (const auto& change : changes) {
        for (std::size_t step = 1;; ++step) {
            SCOPED_TRACE(std::string(change.name) + ", failing step " + std::to_string(step));
            test::FaultInjectingFileSystem files(stepsBefore + step);
            MeetingLibrary library(folder.path(), files);
            firstUpdate(library);
            const LibrarySnapshot before = library.snapshot();
            try {
                change.change(library);
            } catch (const std::system_error&) {
                EXPECT_EQ(library.snapshot(), before);
                EXPECT_EQ(fileContent(folder / "library.json"), fileBefore);
            }
            if (!files.faultInjected()) {
                EXPECT_EQ(library.snapshot().meetings[0].chunkCount, 7);
                MeetingLibrary(folder.path()).update([](LibrarySnapshot& s) { s.meetings[0].chunkCount = 0; });
                break;
            }
            // The next update after a failure writes what memory holds, the failed change not included.
            library.update([](LibrarySnapshot& s) { s.meetings[1].pinned = true; });
            EXPECT_EQ(MeetingLibrary(folder.path()).snapshot(), library.snapshot());
            EXPECT_EQ(fileContent(folder / "library.json"), writeJson(encodeJson(library.snapshot())));
            MeetingLibrary(folder.path()).update([](LibrarySnapshot& s) { s.meetings[1].pinned = false; });
        }
    }
}

// The entry copies the session's id, title and creation time and starts in state "starting" with
// zero duration and chunks. Its blank title is rejected once it is added to the library.
TEST(MeetingLibrary, AnEntryMadeFromASessionStartsAndKeepsABlankTitleUntilItIsSet) {
    MeetingSession session(meetingA, " ", "org.mozilla.firefox", "mic-1", true);
    const MeetingEntry made(session, projectA);

    EXPECT_EQ(made.id, meetingA);
    EXPECT_EQ(made.title, " ");
    EXPECT_EQ(made.createdAt, session.createdAt);
    EXPECT_EQ(made.projectID, projectA);
    EXPECT_EQ(made.state, "starting");
    EXPECT_FALSE(made.pinned || made.metadata || made.automaticTitlePending);
    EXPECT_EQ(made.duration, 0.0);
    EXPECT_EQ(made.chunkCount, 0);

    FilledLibrary filled;
    EXPECT_EQ(meetingErrorOf(MeetingError::Kind::invalidData, [&] {
                  filled.library.update([&](LibrarySnapshot& s) { s.meetings.push_back(made); });
              }),
              invalidLibrary);
}

// A set flag decides alone. Without the flag, only the exact title "Neues Meeting" needs an
// automatic title: a change in case or a trailing blank does not.
TEST(MeetingEntry, NeedsAnAutomaticTitleByItsFlagOrItsExactStartingTitle) {
    const struct {
        std::optional<bool> pending;
        std::string title;
        bool expected;
    } cases[] = {
        {false, "Neues Meeting", false}, {std::nullopt, "Neues Meeting", true}, {std::nullopt, "neues meeting", false},
        {std::nullopt, "Neues Meeting ", false}, {true, "Kickoff", true},   {std::nullopt, "Kickoff", false},
    };
    for (const auto& testCase : cases) {
        MeetingEntry meeting = entry(meetingA, testCase.title);
        meeting.automaticTitlePending = testCase.pending;
        EXPECT_EQ(meeting.needsAutomaticTitle(), testCase.expected) << "'" << testCase.title << "'";
    }
}

// Entry, project, snapshot and session event each keep their exact JSON text through a file round
// trip; the extra key lists name the keys optional for that record.
TEST(MeetingLibrary, RecordsKeepTheirJsonForm) {
    const std::string entryText =
        R"({"automaticTitlePending":false,"chunkCount":3,"createdAt":700000000.25,"duration":30.5,)"
        R"("id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","metadata":{"fields":[],"participants":["Anna"]},)"
        R"("notes":"","pinned":true,"projectID":"A1000000-0000-4000-8000-0000000000A1","state":"completed",)"
        R"("title":"Kickoff"})";
    test::expectFileRoundTrip<MeetingEntry>(entryText);
    test::expectRequiredKeys<MeetingEntry>(entryText, {"automaticTitlePending", "metadata", "projectID"});
    test::expectRequiredKeys<MeetingProject>(R"({"id":"A1000000-0000-4000-8000-0000000000A1","name":"Kunden"})");
    const std::string snapshotText = R"({"customFields":[],"meetings":[)" + entryText +
                                     R"(],"projects":[{"id":"A1000000-0000-4000-8000-0000000000A1","name":"K"}],)"
                                     R"("version":1})";
    test::expectFileRoundTrip<LibrarySnapshot>(snapshotText);
    test::expectRequiredKeys<LibrarySnapshot>(snapshotText, {"customFields"});
    const std::string eventText =
        R"({"date":700000000.5,"detail":"Mikrofon getrennt","id":"A1000000-0000-4000-8000-0000000000A1",)"
        R"("kind":"warning"})";
    test::expectFileRoundTrip<SessionEvent>(eventText);
    test::expectRequiredKeys<SessionEvent>(eventText, {"detail"});
}

// appendEvent rereads and rewrites the whole log each time, keeping insertion order and mode 0600.
// An event without a detail is written without a "detail" key.
TEST(MeetingLibrary, AppendingEventsKeepsTheWholeLogInOrder) {
    const TempDirectory folder;
    const SessionEvent started("started");
    const SessionEvent warned("warning", "Mikrofon getrennt");
    const SessionEvent stopped("stopped");

    MeetingLibrary::appendEvent(started, folder.path());
    EXPECT_EQ(parseJson(fileContent(folder / "events.json")).size(), 1u);
    MeetingLibrary::appendEvent(warned, folder.path());
    MeetingLibrary::appendEvent(stopped, folder.path());

    EXPECT_EQ(MeetingLibrary::events(folder.path()), (std::vector<SessionEvent>{started, warned, stopped}));
    EXPECT_EQ(test::permissionsOf(folder / "events.json"), 0600u);
    EXPECT_FALSE(parseJson(fileContent(folder / "events.json"))[0].contains("detail"));
    EXPECT_NE(started.id(), warned.id());
    EXPECT_LE(started.date(), stopped.date());
}

// A log that cannot be parsed throws JsonCodingError and stays as it was. A missing folder throws
// system_error and is not created, and reading events from it gives an empty list.
TEST(MeetingLibrary, AnUnreadableLogOrAMissingFolderMakesTheAppendFailAndWritesNothing) {
    const TempDirectory folder;
    writeText(folder / "events.json", "[{\"id\":");

    EXPECT_THROW(MeetingLibrary::appendEvent(SessionEvent("stopped"), folder.path()), JsonCodingError);
    EXPECT_EQ(fileContent(folder / "events.json"), "[{\"id\":");

    EXPECT_THROW(MeetingLibrary::appendEvent(SessionEvent("stopped"), folder / "fehlt"), std::system_error);
    EXPECT_FALSE(std::filesystem::exists(folder / "fehlt"));
    EXPECT_EQ(MeetingLibrary::events(folder / "fehlt"), std::vector<SessionEvent>{});
}

}  // namespace varnelo
