#pragma once

#include "MeetingCore/LibrarySnapshot.hpp"
#include "MeetingCore/MeetingEntry.hpp"
#include "MeetingCore/MeetingFieldDefinition.hpp"
#include "MeetingCore/MeetingProject.hpp"

#include "MeetingCore/Uuid.hpp"

#include <cstddef>
#include <optional>
#include <vector>

namespace varnelo {

// What one change did to the library, kept so that it can be taken back after the change was
// already shown and others were made on top of it: a change whose write failed must not stay
// in memory, where the next successful write would store it after its failure was reported.
//
// Taking back is per value: a meeting's field, a project, the field list go back to what they
// were before only where they still hold what the change made of them, so whatever was changed
// since (a recording's chunk count, a later rename) stays as it is.
class LibraryChange {
public:
    LibraryChange(const LibrarySnapshot& before, const LibrarySnapshot& after);
    // A change of one meeting's entry alone.
    LibraryChange(const MeetingEntry& before, const MeetingEntry& after);

    // Whether the change altered nothing at all.
    bool isEmpty() const { return meetings_.empty() && projects_.empty() && !fields_; }
    void undo(LibrarySnapshot& current) const;

private:
    // One element of a list that the change added (no `before`), removed (no `after`) or altered.
    template <class Element>
    struct ElementChange {
        std::optional<Element> before;
        std::optional<Element> after;
        // Where a removed element stood, so it comes back there: after the element it followed,
        // or at the front when it was first.
        std::optional<Uuid> follows;
    };
    struct FieldsChange {
        std::optional<std::vector<MeetingFieldDefinition>> before;
        std::optional<std::vector<MeetingFieldDefinition>> after;
    };

    template <class Element>
    static std::vector<ElementChange<Element>> changes(const std::vector<Element>& before,
                                                       const std::vector<Element>& after);
    template <class Element>
    static void undo(const std::vector<ElementChange<Element>>& changes, std::vector<Element>& current);

    std::vector<ElementChange<MeetingEntry>> meetings_;
    std::vector<ElementChange<MeetingProject>> projects_;
    std::optional<FieldsChange> fields_;
};

}  // namespace varnelo
