/*
 * Tests how SidebarList turns a LibrarySnapshot, a search text and the set of expanded project ids
 * into sidebar rows, and how its matchingMeetings filter picks meetings. The Library fixture
 * builds the snapshot in memory with three fixed projects and renders the rows as readable lines,
 * so each case compares one string vector. The cases cover the pinned section, unfiled meetings,
 * and projects that list their meetings only while expanded. They also cover the search rules:
 * case and diacritics folded, notes searched when the title misses, the text matched whole rather
 * than word by word, and projects never filtered.
 */
#include "VarneloApp/viewmodel/workspace/SidebarList.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace varnelo {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// A library held in memory: the sections are a pure function of it.
struct Library {
    // Each Library starts with the projects Kunden, Intern and Leer in this order; the name-to-id
    // map lets cases name projects instead of ids.
    Library() {
        for (const char* name : {"Kunden", "Intern", "Leer"}) {
            projects[name] = Uuid::random();
            snapshot.projects.push_back({projects[name], name});
        }
    }

    void add(const std::string& title, const std::string& notes = "", const char* project = nullptr,
             bool pinned = false) {
        MeetingEntry entry;
        entry.id = Uuid::random();
        entry.title = title;
        entry.notes = notes;
        entry.pinned = pinned;
        // An unknown project name gets a fresh id that no project in the snapshot has, which
        // models a meeting whose project was deleted.
        if (project != nullptr) entry.projectID = projects.contains(project) ? projects[project] : Uuid::random();
        snapshot.meetings.push_back(entry);
    }

    // The rows as a reader sees them: "## " headings, "- " meetings ("  - " under a project),
    // "(…)" empty texts, "[+] " or "[ ] " projects.
    std::vector<std::string> lines(const std::string& search, const std::vector<std::string>& expanded) {
        // Expanded names must be projects of this library, since at() throws for any other name.
        std::set<Uuid> ids;
        for (const std::string& name : expanded) ids.insert(projects.at(name));
        std::vector<std::string> lines;
        // Maps each row kind to a text form so the expected rows read as a sidebar outline.
        for (const SidebarRow& row : SidebarList::rows(snapshot, search, ids)) {
            switch (row.kind) {
                case SidebarRow::Kind::heading: lines.push_back("## " + row.text); break;
                case SidebarRow::Kind::emptySection:
                case SidebarRow::Kind::emptyProject: lines.push_back("(" + row.text + ")"); break;
                case SidebarRow::Kind::meeting:
                    // A meeting row holds an index into snapshot.meetings, so the title is looked
                    // up there.
                    lines.push_back((row.indented ? "  - " : "- ") + snapshot.meetings.at(row.index).title);
                    break;
                // The trailing " +" tells the projects header apart from a plain heading.
                case SidebarRow::Kind::projectsHeader: lines.push_back("## " + row.text + " +"); break;
                case SidebarRow::Kind::project:
                    lines.push_back((row.expanded ? "[+] " : "[ ] ") + snapshot.projects.at(row.index).name);
                    break;
            }
        }
        return lines;
    }

    LibrarySnapshot snapshot;
    std::map<std::string, Uuid> projects;
};

// Every kind of meeting, in library order.
Library mixedLibrary() {
    Library library;
    library.add("Protokoll Q3");
    // Only the notes of this meeting contain "protokoll", so it tests the notes search; "Protokoll
    // Q3" matches by title.
    library.add("Wochenrunde", "Das protokoll folgt am Freitag.");
    library.add("Angebot Müller", "", "Kunden");
    // Pinned while filed in Kunden: it appears only under Angeheftet, never under the expanded
    // project.
    library.add("Strategie", "", "Kunden", true);
    library.add("Retro", "", nullptr, true);
    // Its project is gone and it is not pinned: listed nowhere.
    library.add("Verwaist", "protokoll", "gelöscht");
    library.add("Budget", "", "Intern");
    return library;
}

TEST(SidebarList, ListPinnedMeetingsUnfiledMeetingsAndProjectsWithTheirMeetingsOnlyWhileExpanded) {
    struct Case {
        const char* name;
        std::string search;
        std::vector<std::string> expanded;
        std::vector<std::string> lines;
    };
    // In the " " case, Protokoll Q3, Wochenrunde and Angebot Müller contain a blank but the pinned
    // Strategie and Retro do not, so the Angeheftet heading drops out. In the "protokoll FOLGT"
    // case only the notes of Wochenrunde hold that text, differing only in case.
    const Case cases[] = {
        {"everything collapsed",
         "",
         {},
         {"## Angeheftet", "- Strategie", "- Retro", "## Meetings", "- Protokoll Q3", "- Wochenrunde",
          "## Projekte +", "[ ] Kunden", "[ ] Intern", "[ ] Leer"}},
        {"a pinned meeting of a project stays under Angeheftet only; an empty project says so",
         "",
         {"Kunden", "Leer"},
         {"## Angeheftet", "- Strategie", "- Retro", "## Meetings", "- Protokoll Q3", "- Wochenrunde",
          "## Projekte +", "[+] Kunden", "  - Angebot Müller", "[ ] Intern", "[+] Leer", "(Keine Meetings)"}},
        {"case is ignored, and notes are searched when the title does not match",
         "PROTOKOLL",
         {},
         {"## Meetings", "- Protokoll Q3", "- Wochenrunde", "## Projekte +", "[ ] Kunden", "[ ] Intern",
          "[ ] Leer"}},
        {"diacritics are ignored; projects are never filtered",
         "muller",
         {"Kunden", "Intern"},
         {"## Meetings", "(Keine Treffer)", "## Projekte +", "[+] Kunden", "  - Angebot Müller", "[+] Intern",
          "(Keine Meetings)", "[ ] Leer"}},
        {"only pinned matches",
         "retro",
         {},
         {"## Angeheftet", "- Retro", "## Meetings", "(Keine Treffer)", "## Projekte +", "[ ] Kunden",
          "[ ] Intern", "[ ] Leer"}},
        {"nothing matches",
         "xyz",
         {"Kunden", "Intern", "Leer"},
         {"## Meetings", "(Keine Treffer)", "## Projekte +", "[+] Kunden", "(Keine Meetings)", "[+] Intern",
          "(Keine Meetings)", "[+] Leer", "(Keine Meetings)"}},
        {"the text is searched as typed, in the title or in the notes",
         "protokoll FOLGT",
         {},
         {"## Meetings", "- Wochenrunde", "## Projekte +", "[ ] Kunden", "[ ] Intern", "[ ] Leer"}},
        {"words are not searched apart from each other",
         "q3 freitag",
         {},
         {"## Meetings", "(Keine Treffer)", "## Projekte +", "[ ] Kunden", "[ ] Intern", "[ ] Leer"}},
        {"a blank is text: one blank keeps the meetings with a blank in their title or notes",
         " ",
         {"Kunden"},
         {"## Meetings", "- Protokoll Q3", "- Wochenrunde", "## Projekte +", "[+] Kunden", "  - Angebot Müller",
          "[ ] Intern", "[ ] Leer"}},
    };
    // One library serves every case; each case supplies its own search and expanded set.
    Library library = mixedLibrary();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(library.lines(c.search, c.expanded), ElementsAreArray(c.lines));
    }
}

// The placeholder names the cause. "Noch keine Meetings" shows when no meeting would be listed
// there even without a search. "Keine Treffer" shows when a search leaves the section empty.
TEST(SidebarList, AnEmptyMeetingsSectionSaysWhetherTheLibraryOrTheSearchIsEmpty) {
    Library empty;
    // With every project removed, the Projekte header still appears with nothing under it.
    empty.snapshot.projects.clear();
    EXPECT_THAT(empty.lines("", {}), ElementsAre("## Meetings", "(Noch keine Meetings)", "## Projekte +"));
    EXPECT_THAT(empty.lines("Protokoll", {}), ElementsAre("## Meetings", "(Keine Treffer)", "## Projekte +"));

    // Meetings only in projects: the library is not empty, the section is.
    Library filed;
    // Budget is filed in Intern, so the Meetings section is empty although the library is not.
    filed.add("Budget", "", "Intern");
    EXPECT_THAT(filed.lines("", {"Intern"}),
                ElementsAre("## Meetings", "(Noch keine Meetings)", "## Projekte +", "[ ] Kunden", "[+] Intern",
                            "  - Budget", "[ ] Leer"));
}

// matchingMeetings returns indices into the given list in list order. Both "muller" and "MÜLLER"
// hit Müller, MÜLLER and Muller, so folding works from either side.
TEST(SidebarList, MatchesKeepLibraryOrderAndFoldCaseAndDiacriticsBothWays) {
    Library library;
    library.add("Müller Angebot");
    library.add("Protokoll Q3");
    library.add("MÜLLER Nachtrag");
    library.add("Intern", "Rückruf bei Frau Muller");
    const auto& meetings = library.snapshot.meetings;
    EXPECT_THAT(SidebarList::matchingMeetings(meetings, "muller"), ElementsAre(0, 2, 3));
    EXPECT_THAT(SidebarList::matchingMeetings(meetings, "MÜLLER"), ElementsAre(0, 2, 3));
    EXPECT_THAT(SidebarList::matchingMeetings(meetings, "protokoll"), ElementsAre(1));
    // An empty search returns every index.
    EXPECT_THAT(SidebarList::matchingMeetings(meetings, ""), ElementsAre(0, 1, 2, 3));
    // "Rückrufe" is longer than the "Rückruf" in the notes, so no meeting contains it.
    EXPECT_THAT(SidebarList::matchingMeetings(meetings, "Rückrufe"), ElementsAre());
}

}  // namespace
}  // namespace varnelo
