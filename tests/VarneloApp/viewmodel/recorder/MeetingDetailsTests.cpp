/*
 * Checks how the recorder view model handles drafts of meeting notes and details. Drafts are
 * resolved against the library's custom field definitions and saved automatically a fixed delay
 * after the first change. They are also saved by hand, kept when a save fails, applied to export
 * copies, and announced to observers. Further checks cover building a new meeting's entry,
 * validating field definitions, and single entry edits. The fixture seeds a library with two
 * custom fields and two meetings, then builds the view model on it. Helpers read the file back
 * through the core and compare its inode to tell whether the library file was rewritten.
 */
#include "support/app/RecorderHarness.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "support/Failures.hpp"
#include "support/FileTree.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <optional>

namespace varnelo::test {
namespace {

using namespace std::chrono_literals;

// These are the user-facing texts the view model shows when details or field definitions are
// refused; tests compare them exactly.
constexpr const char* detailsInvalid = "Meeting-Angaben sind zu lang oder ungültig.";
constexpr const char* definitionsInvalid =
    "Bis zu 20 eindeutige Feldnamen mit 1–60 Zeichen verwenden. Teilnehmer, Datum, Uhrzeit und "
    "Inhaltsüberschriften sind bereits reserviert.";

// A library with two custom fields and two meetings, the first without stored details.
class MeetingDetails : public ::testing::Test {
protected:
    // Seeding has to happen before `make()`, so the view model starts from this library. Only the
    // second meeting gets notes and stored details, and those hold only the customer field.
    void SetUp() override {
        harness.seedLibrary([&](LibrarySnapshot& library) {
            library.customFields = std::vector<MeetingFieldDefinition>{customer, number};
            library.meetings.push_back(entry(first, "Planung"));
            MeetingEntry reviewed = entry(second, "Rückblick");
            reviewed.notes = "Alte Notiz";
            reviewed.metadata = MeetingMetadata{{"Anna"}, {{customer.id, "Kunde", "Nordwerk"}}, std::nullopt};
            library.meetings.push_back(reviewed);
        });
        model = &harness.make();
    }

    // Every seeded meeting is marked completed.
    static MeetingEntry entry(const Uuid& id, const std::string& title) {
        MeetingEntry made(MeetingSession(id, title, "firefox", std::nullopt, true));
        made.state = "completed";
        return made;
    }
    // Reads the view model's published library, not the file, so it shows what was accepted in
    // memory.
    const MeetingEntry& stored(const Uuid& id) const { return *model->libraryState().meeting(id); }
    // The library as it is on disk, read back through the core.
    LibrarySnapshot onDisk() const { return LibrarySnapshot::read(harness.dataFolder() / "library.json"); }
    // Every library change the view model accepted is in the file.
    bool written() { return harness.runUntil([this] { return !model->isWritingLibrary(); }); }
    // Saves the meeting's details and runs the main thread until the library has answered;
    // whether they are stored.
    bool save(const Uuid& id) {
        // The answer arrives on the main thread. The method returns false if no answer came or the
        // library answered false.
        std::optional<bool> stored;
        model->drafts().saveDetails(id, [&stored](bool answer) { stored = answer; });
        return harness.runUntil([&stored] { return stored.has_value(); }) && *stored;
    }
    // A write replaces the file with a new one, so a changed inode means the library was written.
    // If `stat` fails, the zeroed struct yields 0.
    ino_t libraryFileIdentity() const {
        struct stat info {};
        ::stat((harness.dataFolder() / "library.json").c_str(), &info);
        return info.st_ino;
    }

    const MeetingFieldDefinition customer{Uuid::random(), "Kunde"};
    const MeetingFieldDefinition number{Uuid::random(), "Projektnummer"};
    const Uuid first = Uuid::random();
    const Uuid second = Uuid::random();
    RecorderHarness harness;
    RecorderViewModel* model = nullptr;
};

TEST_F(MeetingDetails, DetailsShowEveryDefinedFieldAndAMeetingWithoutDraftsHasNoChanges) {
    const MeetingMetadata shown = model->drafts().metadata(stored(first));
    // With no draft, one field is shown per definition, in definition order, each with an empty
    // value.
    EXPECT_EQ(shown.fields, (std::vector<MeetingFieldValue>{{customer.id, "Kunde", ""}, {number.id, "Projektnummer", ""}}));
    EXPECT_TRUE(shown.participants.empty());
    EXPECT_FALSE(model->drafts().hasDetailChanges(stored(first)));
    EXPECT_FALSE(model->drafts().hasDetailChanges(stored(second)));

    // A draft is what the windows show, resolved against the definitions too.
    MeetingMetadata draft;
    draft.participants = {"Ben"};
    draft.fields = {{number.id, "alt", "P-7"}};
    model->drafts().setMetadataDraft(first, draft);
    // The draft's field name "alt" is replaced by the definition's name, and the customer field
    // missing from the draft is filled in empty.
    EXPECT_EQ(model->drafts().metadata(stored(first)).fields,
              (std::vector<MeetingFieldValue>{{customer.id, "Kunde", ""}, {number.id, "Projektnummer", "P-7"}}));
    EXPECT_TRUE(model->drafts().hasDetailChanges(stored(first)));
}

// Timing trace: the first change is at 0s and the second at 30s. At 60s minus 1ns nothing is
// written; the last 1ns reaches 60s from the first change, and only then does the save run.
TEST_F(MeetingDetails, EditsAreSavedOneDelayAfterTheFirstChangeNotPostponedByLaterEdits) {
    const auto bytesBefore = fileContent(harness.dataFolder() / "library.json");
    model->drafts().setNoteDraft(first, "Erster Gedanke");
    harness.main.advance(30s);
    model->drafts().setNoteDraft(first, "Erster Gedanke, ergänzt");
    MeetingMetadata details = model->drafts().metadata(stored(first));
    details.participants = {"Anna", "Ben"};
    model->drafts().setMetadataDraft(first, details);

    harness.main.advance(30s - 1ns);
    EXPECT_EQ(fileContent(harness.dataFolder() / "library.json"), bytesBefore);
    // Drafts never touch the library entry before the save.
    EXPECT_EQ(stored(first).notes, "");
    EXPECT_TRUE(model->drafts().hasDetailChanges(stored(first)));

    harness.main.advance(1ns);
    ASSERT_TRUE(written());
    const LibrarySnapshot disk = onDisk();
    EXPECT_EQ(disk.meeting(first)->notes, "Erster Gedanke, ergänzt");
    EXPECT_EQ(disk.meeting(first)->metadata->participants, (std::vector<std::string>{"Anna", "Ben"}));
    EXPECT_EQ(disk, model->libraryState());
    // A successful save empties both draft maps and records the meeting as automatically saved.
    EXPECT_TRUE(model->drafts().noteDrafts().empty());
    EXPECT_TRUE(model->drafts().metadataDrafts().empty());
    EXPECT_EQ(model->drafts().automaticallySavedMeetings(), std::set<Uuid>{first});
    EXPECT_FALSE(model->drafts().hasDetailChanges(stored(first)));

    // Once saved, nothing is written again.
    const ino_t saved = libraryFileIdentity();
    harness.main.advance(10min);
    EXPECT_EQ(libraryFileIdentity(), saved);

    // The next change takes the meeting out of the saved ones and starts a new wait.
    model->drafts().setNoteDraft(first, "Noch etwas");
    EXPECT_TRUE(model->drafts().automaticallySavedMeetings().empty());
    harness.main.advance(60s);
    ASSERT_TRUE(written());
    EXPECT_EQ(onDisk().meeting(first)->notes, "Noch etwas");
}

TEST_F(MeetingDetails, RevertingTheEditsCancelsThePendingSave) {
    const ino_t before = libraryFileIdentity();
    model->drafts().setNoteDraft(second, "Alte Notiz, neu");
    harness.main.advance(20s);
    // Setting the note back to its stored value leaves no detail change, so the planned save is
    // dropped and the file keeps its inode.
    model->drafts().setNoteDraft(second, "Alte Notiz");
    harness.main.advance(10min);

    EXPECT_EQ(libraryFileIdentity(), before);
    EXPECT_TRUE(model->drafts().automaticallySavedMeetings().empty());
    EXPECT_FALSE(model->drafts().hasDetailChanges(stored(second)));
}

TEST_F(MeetingDetails, SavingByHandWritesAtOnceAndCancelsThePendingSave) {
    model->drafts().setNoteDraft(second, "Sofort");
    harness.main.advance(10s);
    // The save at 10s writes at once. Afterwards, 10 minutes pass without a rewrite, so the
    // pending automatic save was cancelled too.
    EXPECT_TRUE(save(second));
    EXPECT_EQ(onDisk().meeting(second)->notes, "Sofort");
    // The stored details are the shown ones: defined fields in order, then the value of none.
    EXPECT_EQ(onDisk().meeting(second)->metadata->fields,
              (std::vector<MeetingFieldValue>{{customer.id, "Kunde", "Nordwerk"}, {number.id, "Projektnummer", ""}}));

    const ino_t saved = libraryFileIdentity();
    harness.main.advance(10min);
    EXPECT_EQ(libraryFileIdentity(), saved);
    EXPECT_TRUE(model->drafts().automaticallySavedMeetings().empty());

    // Saving a meeting the library does not hold answers false without setting an error.
    EXPECT_FALSE(save(Uuid::random()));
    EXPECT_EQ(model->errorMessage(), std::nullopt);
}

TEST_F(MeetingDetails, ASaveThatFailsKeepsTheDraftsShowsWhyAndWaitsForTheNextChange) {
    // Invalid details: the library refuses them.
    MeetingMetadata tooMany;
    // 101 participants are more than the library accepts, so the automatic save is refused.
    for (int index = 0; index < 101; ++index) tooMany.participants.push_back("Person " + std::to_string(index));
    model->drafts().setMetadataDraft(first, tooMany);
    const auto bytesBefore = fileContent(harness.dataFolder() / "library.json");
    harness.main.advance(60s);

    EXPECT_EQ(model->errorMessage(), detailsInvalid);
    EXPECT_EQ(model->drafts().metadataDrafts().at(first), tooMany);
    EXPECT_TRUE(model->drafts().automaticallySavedMeetings().empty());
    EXPECT_EQ(fileContent(harness.dataFolder() / "library.json"), bytesBefore);
    // No retry by itself ...
    model->clearErrorMessage();
    harness.main.advance(10min);
    EXPECT_EQ(model->errorMessage(), std::nullopt);
    // ... but the next change of any draft plans it again; the other meeting saves fine.
    model->drafts().setNoteDraft(second, "Alte Notiz, ergänzt");
    harness.main.advance(60s);
    ASSERT_TRUE(written());
    EXPECT_EQ(model->errorMessage(), detailsInvalid);
    EXPECT_EQ(model->drafts().metadataDrafts().at(first), tooMany);
    EXPECT_EQ(onDisk().meeting(second)->notes, "Alte Notiz, ergänzt");
    EXPECT_EQ(model->drafts().automaticallySavedMeetings(), std::set<Uuid>{second});
}

TEST_F(MeetingDetails, ALibraryFileThatCannotBeReplacedKeepsTheDraftsUntilItCanBe) {
    // A folder where the library file goes: writing the new file fails at its rename.
    const auto file = harness.dataFolder() / "library.json";
    std::filesystem::remove(file);
    // With a folder at the file's path, the new file cannot be moved into place. The message names
    // the path and ends with the EISDIR text.
    std::filesystem::create_directories(file / "blockiert");
    model->drafts().setNoteDraft(first, "Wichtig");
    harness.main.advance(60s);

    ASSERT_TRUE(harness.runUntil([this] { return model->errorMessage().has_value(); }));
    EXPECT_TRUE(model->errorMessage()->starts_with("Die Datei „" + file.string() + "“ konnte nicht gespeichert werden: ")) << *model->errorMessage();
    EXPECT_TRUE(model->errorMessage()->ends_with(std::string(": ") + std::strerror(EISDIR))) << *model->errorMessage();
    EXPECT_EQ(model->drafts().noteDrafts().at(first), "Wichtig");
    EXPECT_EQ(stored(first).notes, "");
    EXPECT_TRUE(model->drafts().hasDetailChanges(stored(first)));

    // Once the folder is gone, a manual save writes the kept draft and clears it.
    std::filesystem::remove_all(file);
    EXPECT_TRUE(save(first));
    EXPECT_EQ(onDisk().meeting(first)->notes, "Wichtig");
    EXPECT_TRUE(model->drafts().noteDrafts().empty());
}

TEST_F(MeetingDetails, DraftsOfMeetingsOutsideTheLibraryAreLeftAlone) {
    const Uuid elsewhere = Uuid::random();
    model->drafts().setNoteDraft(elsewhere, "Irgendwo");
    // A draft for a meeting the library does not hold survives the save delay and raises no error.
    harness.main.advance(10min);
    EXPECT_EQ(model->drafts().noteDrafts().at(elsewhere), "Irgendwo");
    EXPECT_EQ(model->errorMessage(), std::nullopt);
}

TEST_F(MeetingDetails, AnEntryEditIsStoredWholeOrNotAtAll) {
    const ino_t before = libraryFileIdentity();
    // An unknown meeting fails with its own message and leaves the file's inode unchanged.
    EXPECT_FALSE(harness.edit(Uuid::random(), [](MeetingEntry& entry) { entry.pinned = true; }));
    EXPECT_EQ(model->errorMessage(), "Meeting nicht gefunden.");
    EXPECT_EQ(libraryFileIdentity(), before);

    // A change the library's check refuses: neither the file nor the published state change.
    EXPECT_FALSE(harness.edit(first, [](MeetingEntry& entry) { entry.title = "  "; }));
    EXPECT_EQ(model->errorMessage(), "Ungültige Bibliotheksdaten.");
    EXPECT_EQ(stored(first).title, "Planung");
    EXPECT_EQ(libraryFileIdentity(), before);

    // A change that changes nothing is still stored.
    EXPECT_TRUE(harness.edit(first, [](MeetingEntry&) {}));
    EXPECT_NE(libraryFileIdentity(), before);

    EXPECT_TRUE(harness.edit(first, [](MeetingEntry& entry) {
        entry.title = "Neuer Titel";
        entry.automaticTitlePending = false;
    }));
    EXPECT_EQ(stored(first).title, "Neuer Titel");
    EXPECT_EQ(onDisk().meeting(first)->title, "Neuer Titel");
    EXPECT_EQ(onDisk(), model->libraryState());
}

TEST_F(MeetingDetails, TheExportCopyHasTheDraftsAppliedAndWritesNothing) {
    const ino_t before = libraryFileIdentity();
    model->drafts().setNoteDraft(second, "Entwurf");
    // The caller's copy may be stale: the library's entry is the base.
    MeetingEntry stale = stored(second);
    stale.title = "Veraltet";
    // The export copy starts from the library's own entry, so the stale title is ignored. Drafts
    // and resolved fields are then applied on top, and nothing is written.
    const MeetingEntry exported = model->drafts().meetingForExport(stale);

    EXPECT_EQ(exported.title, "Rückblick");
    EXPECT_EQ(exported.notes, "Entwurf");
    EXPECT_EQ(exported.metadata->participants, std::vector<std::string>{"Anna"});
    EXPECT_EQ(exported.metadata->fields,
              (std::vector<MeetingFieldValue>{{customer.id, "Kunde", "Nordwerk"}, {number.id, "Projektnummer", ""}}));
    EXPECT_EQ(libraryFileIdentity(), before);

    // A meeting the library does not hold is exported as given.
    const MeetingEntry outside = entry(Uuid::random(), "Fremd");
    EXPECT_EQ(model->drafts().meetingForExport(outside).title, "Fremd");
}

TEST_F(MeetingDetails, ANewMeetingsEntryCarriesTheNewMeetingInputs) {
    const MeetingSession session(Uuid::random(), "Neues Meeting", "firefox", std::nullopt, true);
    // Without inputs, the new entry starts as "starting" with empty values. It still has one empty
    // field for each of the two definitions.
    MeetingEntry made = model->newMeeting().makeMeetingEntry(session, false);
    EXPECT_EQ(made.id, session.id);
    EXPECT_EQ(made.title, "Neues Meeting");
    EXPECT_EQ(made.createdAt, session.createdAt);
    EXPECT_EQ(made.projectID, std::nullopt);
    EXPECT_FALSE(made.pinned);
    EXPECT_EQ(made.notes, "");
    EXPECT_EQ(made.state, "starting");
    EXPECT_EQ(made.duration, 0.0);
    EXPECT_EQ(made.chunkCount, 0);
    EXPECT_EQ(made.automaticTitlePending, false);
    EXPECT_EQ(made.metadata->fields.size(), 2u);

    const Uuid project = Uuid::random();
    model->newMeeting().setSelectedProjectID(project);
    model->newMeeting().setNewMeetingMetadata(
        MeetingMetadata{{"Anna"}, {{number.id, "x", "P-1"}}, std::vector<std::string>{"Varnelo"}});
    made = model->newMeeting().makeMeetingEntry(session, true);
    EXPECT_EQ(made.projectID, project);
    EXPECT_EQ(made.automaticTitlePending, true);
    EXPECT_EQ(made.metadata,
              (MeetingMetadata{{"Anna"},
                               {{customer.id, "Kunde", ""}, {number.id, "Projektnummer", "P-1"}},
                               std::vector<std::string>{"Varnelo"}}));

    // A participant made only of spaces makes building the entry throw invalidData with the
    // details message.
    model->newMeeting().setNewMeetingMetadata(MeetingMetadata{{"   "}, {}, std::nullopt});
    EXPECT_EQ(
        meetingErrorOf(MeetingError::Kind::invalidData, [&] { model->newMeeting().makeMeetingEntry(session, true); }),
        detailsInvalid);
}

TEST_F(MeetingDetails, FieldDefinitionsAreCheckedAndDeletedFieldsKeepTheirValuesUnderTheirOldNames) {
    std::vector<MeetingFieldDefinition> tooMany;
    for (int index = 0; index < 21; ++index) tooMany.push_back({Uuid::random(), "Feld " + std::to_string(index)});
    // These are refused: 21 definitions, where at most 20 are allowed; a name of 61 characters,
    // where at most 60 are allowed; and two names that differ only in case. Neither memory nor the
    // file changes.
    const std::vector<std::vector<MeetingFieldDefinition>> refused{
        tooMany,
        {{Uuid::random(), std::string(61, 'x')}},
        {{Uuid::random(), "Ort"}, {Uuid::random(), "ORT"}},
    };
    const LibrarySnapshot before = model->libraryState();
    for (const auto& definitions : refused) {
        EXPECT_EQ(harness.saveCustomFields(definitions), definitionsInvalid);
        EXPECT_EQ(model->libraryState(), before);
        EXPECT_EQ(onDisk(), before);
    }

    // "Kunde" goes, "Ort" comes: the meeting that had a customer keeps it, after the defined fields.
    const MeetingFieldDefinition place{Uuid::random(), "Ort"};
    EXPECT_EQ(harness.saveCustomFields({number, place}), std::nullopt);
    EXPECT_EQ(onDisk(), model->libraryState());
    EXPECT_EQ(model->libraryState().customFields, (std::vector<MeetingFieldDefinition>{number, place}));
    // The deleted customer field keeps its value and old name, after the newly defined fields,
    // which show empty values.
    EXPECT_EQ(model->drafts().metadata(stored(second)).fields,
              (std::vector<MeetingFieldValue>{
                  {number.id, "Projektnummer", ""}, {place.id, "Ort", ""}, {customer.id, "Kunde", "Nordwerk"}}));
    // A meeting without stored details stays without.
    EXPECT_EQ(stored(first).metadata, std::nullopt);
}

TEST_F(MeetingDetails, DraftChangesAndSavesAnnounceTheirGroups) {
    int drafts = 0;
    int library = 0;
    const auto draftSubscription = model->observe(RecorderChange::drafts, [&] { ++drafts; });
    const auto librarySubscription = model->observe(RecorderChange::library, [&] { ++library; });
    model->drafts().setNoteDraft(first, "a");
    // Setting the same note twice announces the drafts group only once.
    model->drafts().setNoteDraft(first, "a");
    EXPECT_EQ(drafts, 1);
    EXPECT_EQ(library, 0);
    // Saving announces the library once and the drafts once more, because the save clears the
    // drafts.
    EXPECT_TRUE(save(first));
    EXPECT_EQ(library, 1);
    EXPECT_EQ(drafts, 2);
}

}  // namespace
}  // namespace varnelo::test
