/*
 * Filters the library's meetings by search text and lays them out as sidebar rows in sections.
 * matchingMeetings yields library indices. rows then sorts those indices into pinned, unfiled and
 * expanded-project buckets and emits headings, meetings and empty texts in a fixed order. For
 * example, with projects A and B, A expanded, m1 in A, m2 pinned in B and m3 unfiled, the rows
 * are: Angeheftet, m2, Meetings, m3, Projekte, A (expanded), m1 indented, B.
 */
#include "VarneloApp/viewmodel/workspace/SidebarList.hpp"

#include "MeetingCore/UnicodeText.hpp"

#include <map>

namespace varnelo {

std::vector<std::size_t> SidebarList::matchingMeetings(const std::vector<MeetingEntry>& meetings,
                                                           std::string_view search) {
    std::vector<std::size_t> kept;
    kept.reserve(meetings.size());
    // An empty search skips building the caseless term and keeps every index.
    if (search.empty()) {
        for (std::size_t index = 0; index < meetings.size(); ++index) kept.push_back(index);
        return kept;
    }
    // The term is built once per call and used against every meeting.
    const UnicodeText::CaselessTerm term(search, UnicodeText::Locale::german);
    for (std::size_t index = 0; index < meetings.size(); ++index) {
        const MeetingEntry& entry = meetings[index];
        // Title and notes are each searched on their own, so a match spanning both fields is not
        // found.
        if (term.isIn(entry.title) || term.isIn(entry.notes)) kept.push_back(index);
    }
    return kept;
}

std::vector<SidebarRow> SidebarList::rows(const LibrarySnapshot& library, std::string_view search,
                                              const std::set<Uuid>& expandedProjects) {
    using Kind = SidebarRow::Kind;
    const std::vector<std::size_t> matches = matchingMeetings(library.meetings, search);
    std::vector<std::size_t> pinned;
    std::vector<std::size_t> unfiled;
    // Only the expanded projects list their meetings.
    std::map<Uuid, std::vector<std::size_t>> filed;
    // Creating an empty bucket per expanded project makes presence in `filed` mean expanded, even
    // when the project has no matching meetings.
    for (const Uuid& project : expandedProjects) filed[project];
    for (const std::size_t index : matches) {
        const MeetingEntry& entry = library.meetings[index];
        // Pinning wins over a project, so a pinned meeting shows only under "Angeheftet".
        if (entry.pinned) {
            pinned.push_back(index);
        } else if (!entry.projectID) {
            unfiled.push_back(index);
        } else if (const auto project = filed.find(*entry.projectID); project != filed.end()) {
            project->second.push_back(index);
        }
    }

    std::vector<SidebarRow> rows;
    // Only a capacity guess; push_back grows past it when needed.
    rows.reserve(pinned.size() + unfiled.size() + library.projects.size() + 4);
    const auto addMeetings = [&rows](const std::vector<std::size_t>& indices, bool indented) {
        for (const std::size_t index : indices) rows.push_back({Kind::meeting, {}, index, indented, false});
    };
    if (!pinned.empty()) {
        rows.push_back({Kind::heading, "Angeheftet"});
        addMeetings(pinned, false);
    }
    rows.push_back({Kind::heading, "Meetings"});
    // The empty text depends only on whether a search is typed, not on how many meetings exist.
    if (unfiled.empty()) rows.push_back({Kind::emptySection, search.empty() ? "Noch keine Meetings" : "Keine Treffer"});
    addMeetings(unfiled, false);
    rows.push_back({Kind::projectsHeader, "Projekte"});
    for (std::size_t index = 0; index < library.projects.size(); ++index) {
        // A project row is marked expanded exactly when its id was in expandedProjects.
        const auto project = filed.find(library.projects[index].id);
        const bool expanded = project != filed.end();
        rows.push_back({Kind::project, {}, index, false, expanded});
        if (!expanded) continue;
        // An expanded project with no matches shows "Keine Meetings" instead of meeting rows.
        if (project->second.empty()) rows.push_back({Kind::emptyProject, "Keine Meetings"});
        addMeetings(project->second, true);
    }
    return rows;
}

}  // namespace varnelo
