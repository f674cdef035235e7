#pragma once

#include "MeetingCore/LibrarySnapshot.hpp"
#include "MeetingCore/MeetingEntry.hpp"
#include "MeetingCore/Uuid.hpp"
#include "VarneloApp/viewmodel/workspace/SidebarRow.hpp"

#include <cstddef>
#include <set>
#include <string_view>
#include <vector>

namespace varnelo {

// What the workspace sidebar lists, as pure functions of the library snapshot, the search text
// and the expanded projects. Nothing is sorted here: meetings and projects keep the library's
// order.
class SidebarList {
public:
    // The indices of the meetings the search keeps, in library order: all of them for an empty
    // search; otherwise those whose title or notes hold the search text as typed, blanks
    // included, with case and diacritics ignored ("muller" finds "Müller"; a search of one
    // blank keeps the meetings with a blank in their title or notes).
    static std::vector<std::size_t> matchingMeetings(const std::vector<MeetingEntry>& meetings, std::string_view search);

    // The list: "Angeheftet" with the pinned matches (only when there are any); "Meetings" with
    // the matches that are neither pinned nor in a project, or "Noch keine Meetings" (empty
    // search) / "Keine Treffer"; the projects header; every project, followed while expanded
    // by its unpinned matches or "Keine Meetings". Every meeting appears at most once; one
    // whose project does not exist and that is not pinned appears nowhere.
    static std::vector<SidebarRow> rows(const LibrarySnapshot& library, std::string_view search,
                                        const std::set<Uuid>& expandedProjects);
};

}  // namespace varnelo
