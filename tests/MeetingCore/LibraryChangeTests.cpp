/*
 * Tests LibraryChange, which is built from a before and an after value (whole snapshots or one
 * MeetingEntry) and later undone against a current snapshot that may have moved on. Each table
 * case applies a change to a fixed three-meeting library, then a further "since" edit, undoes, and
 * compares with the start plus what the expected edit says must survive. The second test checks
 * that the single-entry form restores only that entry's changed fields and is a no-op when
 * repeated or when the entry is gone.
 */
#include "MeetingCore/LibraryChange.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace varnelo {
namespace {

// Fixed ids make separately built snapshots compare equal. newProject doubles as the id of a field
// definition.
const Uuid kickoff = *Uuid::parse("A0000000-0000-4000-8000-0000000000A0");
const Uuid weekly = *Uuid::parse("B0000000-0000-4000-8000-0000000000B0");
const Uuid retro = *Uuid::parse("C0000000-0000-4000-8000-0000000000C0");
const Uuid added = *Uuid::parse("D0000000-0000-4000-8000-0000000000D0");
const Uuid customers = *Uuid::parse("E0000000-0000-4000-8000-0000000000E0");
const Uuid newProject = *Uuid::parse("F0000000-0000-4000-8000-0000000000F0");

// state and chunkCount are given fixed values, so cases that later set chunkCount to 7 or 9 are
// real changes.
MeetingEntry meeting(const Uuid& id, const std::string& title) {
    MeetingEntry entry;
    entry.id = id;
    entry.title = title;
    entry.state = "completed";
    entry.chunkCount = 6;
    return entry;
}

// Builds a fresh library on each call, so before, after and expected never share edits.
LibrarySnapshot library() {
    LibrarySnapshot snapshot;
    snapshot.projects = {{customers, "Kunden"}};
    snapshot.meetings = {meeting(kickoff, "Kickoff"), meeting(weekly, "Wochenrunde"), meeting(retro, "Retro")};
    snapshot.customFields = std::vector<MeetingFieldDefinition>{};
    return snapshot;
}

// Dereferences the lookup unchecked, so it is only used with ids the snapshot holds.
MeetingEntry& in(LibrarySnapshot& snapshot, const Uuid& id) { return *snapshot.meeting(id); }

std::vector<std::string> titles(const LibrarySnapshot& snapshot) {
    std::vector<std::string> result;
    for (const MeetingEntry& entry : snapshot.meetings) result.push_back(entry.title);
    return result;
}

using Edit = std::function<void(LibrarySnapshot&)>;

// A change whose write failed, taken back after what was changed since: only what still holds
// the change's value goes back, whatever was changed since stays.
TEST(LibraryChange, TakesBackOnlyWhatNothingChangedSince) {
    // Stands for "no edit since" or "expected equals the library before the change".
    const Edit nothing = [](LibrarySnapshot&) {};
    struct Case {
        const char* name;
        Edit change;
        Edit since;
        Edit expected;  // applied to the library before the change
    };
    // Example: after a rename while chunks were saved, undo restores the title but keeps
    // chunkCount 9, which the change never held.
    const std::vector<Case> cases{
        {"a rename", [](auto& s) { in(s, weekly).title = "Planung"; }, nothing, nothing},
        {"a rename while the recording saved chunks",
         [](auto& s) { in(s, weekly).title = "Planung"; }, [](auto& s) { in(s, weekly).chunkCount = 9; },
         [](auto& s) { in(s, weekly).chunkCount = 9; }},
        {"a rename renamed again since", [](auto& s) { in(s, weekly).title = "Planung"; },
         [](auto& s) { in(s, weekly).title = "Planung Q3"; }, [](auto& s) { in(s, weekly).title = "Planung Q3"; }},
        {"pin and project at once, the pin undone since",
         [](auto& s) {
             // The pin was already undone since, so only projectID still holds the change's value
             // and goes back; expected is the untouched library.
             in(s, retro).pinned = true;
             in(s, retro).projectID = customers;
         },
         [](auto& s) { in(s, retro).pinned = false; }, nothing},
        {"a new project", [](auto& s) { s.projects.push_back({newProject, "Intern"}); }, nothing, nothing},
        {"a new project renamed since", [](auto& s) { s.projects.push_back({newProject, "Intern"}); },
         [](auto& s) { s.projects.back().name = "Intern 2"; },
         [](auto& s) { s.projects.push_back({newProject, "Intern 2"}); }},
        {"a new meeting", [](auto& s) { s.meetings.insert(s.meetings.begin(), meeting(added, "Neues Meeting")); },
         nothing, nothing},
        {"a new meeting that recorded since",
         [](auto& s) { s.meetings.insert(s.meetings.begin(), meeting(added, "Neues Meeting")); },
         [](auto& s) { in(s, added).chunkCount = 7; },
         [](auto& s) {
             s.meetings.insert(s.meetings.begin(), meeting(added, "Neues Meeting"));
             in(s, added).chunkCount = 7;
         }},
        {"a removed meeting comes back behind the one it followed",
         [](auto& s) { std::erase_if(s.meetings, [](const MeetingEntry& e) { return e.id == weekly; }); },
         [](auto& s) { s.meetings.insert(s.meetings.begin(), meeting(added, "Neues Meeting")); },
         [](auto& s) { s.meetings.insert(s.meetings.begin(), meeting(added, "Neues Meeting")); }},
        {"the first meeting removed comes back first",
         [](auto& s) { s.meetings.erase(s.meetings.begin()); }, nothing, nothing},
        {"field definitions with the stored values resolved",
         [](auto& s) {
             s.customFields = std::vector<MeetingFieldDefinition>{{newProject, "Kunde"}};
             in(s, kickoff).metadata = MeetingMetadata{};
         },
         nothing, nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LibrarySnapshot before = library();
        LibrarySnapshot after = before;
        c.change(after);
        // The change records only before and after; undo gets the current snapshot separately, so
        // it must decide field by field what still carries the change's value.
        const LibraryChange change(before, after);
        EXPECT_FALSE(change.isEmpty());

        LibrarySnapshot current = after;
        c.since(current);
        change.undo(current);
        LibrarySnapshot expected = before;
        c.expected(expected);
        // Whole snapshots are compared, so ordering counts. The removed-weekly case must end as
        // added, kickoff, weekly, retro, with weekly back behind kickoff.
        EXPECT_EQ(current, expected) << "titles now: " << ::testing::PrintToString(titles(current));
    }
}

TEST(LibraryChange, OfOneEntryTakesBackItsFieldsAndNothingElse) {
    LibrarySnapshot current = library();
    const MeetingEntry before = in(current, weekly);
    MeetingEntry after = before;
    after.notes = "Agenda";
    after.pinned = true;
    // Both constructor forms report empty when before equals after.
    EXPECT_TRUE(LibraryChange(before, before).isEmpty());
    EXPECT_TRUE(LibraryChange(library(), library()).isEmpty());

    in(current, weekly) = after;
    // duration and kickoff's notes change outside the recorded change. They must survive, even
    // though kickoff's notes equal the value the change gave weekly.
    in(current, weekly).duration = 75;
    in(current, kickoff).notes = "Agenda";
    LibraryChange(before, after).undo(current);

    LibrarySnapshot expected = library();
    in(expected, weekly).duration = 75;
    in(expected, kickoff).notes = "Agenda";
    EXPECT_EQ(current, expected);

    // Taken back once more, or over a library without the entry: nothing changes.
    LibraryChange(before, after).undo(current);
    EXPECT_EQ(current, expected);
    // With weekly gone, undo has no entry to restore and must not add one back.
    std::erase_if(current.meetings, [](const MeetingEntry& e) { return e.id == weekly; });
    const LibrarySnapshot withoutIt = current;
    LibraryChange(before, after).undo(current);
    EXPECT_EQ(current, withoutIt);
}

}  // namespace
}  // namespace varnelo
