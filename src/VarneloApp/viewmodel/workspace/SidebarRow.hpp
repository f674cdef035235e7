#pragma once

#include <cstddef>
#include <string>

namespace varnelo {

// One line of the workspace sidebar's list. Meeting and project rows name their entry by its
// position in the library snapshot the rows were built from; the rows are built anew whenever
// that snapshot, the search or the expanded projects change.
struct SidebarRow {
    enum class Kind {
        // A section title: "Angeheftet", "Meetings".
        heading,
        // The text of an empty meetings section: "Noch keine Meetings" or "Keine Treffer".
        emptySection,
        meeting,
        // "Projekte" with the button that creates a project.
        projectsHeader,
        project,
        // "Keine Meetings" under an expanded project that lists none.
        emptyProject,
    };

    Kind kind = Kind::heading;
    // The words of headings and empty texts.
    std::string text;
    // Meeting rows: the index in the snapshot's meetings; project rows: in its projects.
    std::size_t index = 0;
    // A meeting listed under its expanded project.
    bool indented = false;
    // Project rows: its meetings are listed below it.
    bool expanded = false;

    bool operator==(const SidebarRow&) const = default;
};

}  // namespace varnelo
