/*
 * Records one library change as before/after pairs per meeting and per project, plus the custom
 * field list, and takes it back later on whatever snapshot is current by then. The constructors
 * diff two snapshots or take a single entry pair. undo walks the recorded pairs in order: it
 * restores altered elements value by value, erases added ones and reinserts removed ones behind
 * the element they followed. Every restore first checks that the value still holds what the change
 * made of it, so later edits survive.
 */
#include "MeetingCore/LibraryChange.hpp"

#include <algorithm>
#include <map>
#include <set>

namespace varnelo {

namespace {

template <class Value>
void restoreValue(Value& current, const Value& before, const Value& after) {
    // Example: a title changed from "A" to "B" and later renamed "C" stays "C", because the
    // current value no longer equals the change's result; a value the change left equal is never
    // touched.
    if (before != after && current == after) current = before;
}

// Field by field, so what was changed since in another field of the entry stays.
void restore(MeetingEntry& current, const MeetingEntry& before, const MeetingEntry& after) {
    restoreValue(current.title, before.title, after.title);
    restoreValue(current.createdAt, before.createdAt, after.createdAt);
    restoreValue(current.projectID, before.projectID, after.projectID);
    restoreValue(current.pinned, before.pinned, after.pinned);
    restoreValue(current.notes, before.notes, after.notes);
    restoreValue(current.metadata, before.metadata, after.metadata);
    restoreValue(current.state, before.state, after.state);
    restoreValue(current.duration, before.duration, after.duration);
    restoreValue(current.chunkCount, before.chunkCount, after.chunkCount);
    restoreValue(current.automaticTitlePending, before.automaticTitlePending, after.automaticTitlePending);
}

void restore(MeetingProject& current, const MeetingProject& before, const MeetingProject& after) {
    restoreValue(current.name, before.name, after.name);
}

template <class Element>
typename std::vector<Element>::iterator withID(std::vector<Element>& elements, const Uuid& id) {
    return std::find_if(elements.begin(), elements.end(), [&](const Element& element) { return element.id == id; });
}

}  // namespace

LibraryChange::LibraryChange(const LibrarySnapshot& before, const LibrarySnapshot& after)
    : meetings_(changes(before.meetings, after.meetings)), projects_(changes(before.projects, after.projects)) {
    // The field list counts as one value: it is recorded only when it differs, and undo restores
    // it only when it still equals the recorded result.
    if (before.customFields != after.customFields) fields_ = FieldsChange{before.customFields, after.customFields};
}

LibraryChange::LibraryChange(const MeetingEntry& before, const MeetingEntry& after) {
    // Equal entries record nothing, so isEmpty holds for such a change.
    if (before != after) meetings_.push_back({before, after, std::nullopt});
}

void LibraryChange::undo(LibrarySnapshot& current) const {
    undo(meetings_, current.meetings);
    undo(projects_, current.projects);
    if (fields_ && current.customFields == fields_->after) current.customFields = fields_->before;
}

template <class Element>
std::vector<LibraryChange::ElementChange<Element>> LibraryChange::changes(const std::vector<Element>& before,
                                                                          const std::vector<Element>& after) {
    std::vector<ElementChange<Element>> found;
    // A change of one entry in place, as most are, needs no lookup.
    const bool samePlaces = before.size() == after.size() &&
                            std::equal(before.begin(), before.end(), after.begin(),
                                       [](const Element& left, const Element& right) { return left.id == right.id; });
    // Because the ids line up position by position, every recorded pair here is an alteration; no
    // element was added or removed.
    if (samePlaces) {
        for (std::size_t index = 0; index < before.size(); ++index) {
            if (before[index] != after[index]) found.push_back({before[index], after[index], std::nullopt});
        }
        return found;
    }
    // Otherwise elements are matched by id. An id that is missing from after is a removal, and an
    // id that is missing from before is an addition. Additions are recorded last, after all
    // removals and alterations.
    std::map<Uuid, const Element*> afterByID;
    for (const Element& element : after) afterByID.emplace(element.id, &element);
    std::set<Uuid> beforeIDs;
    for (std::size_t index = 0; index < before.size(); ++index) {
        beforeIDs.insert(before[index].id);
        const auto match = afterByID.find(before[index].id);
        if (match == afterByID.end()) {
            // The predecessor comes from the before list and may have been removed as well.
            // Removals are recorded in before order, so undo reinserts that predecessor first and
            // this element can then find it.
            const std::optional<Uuid> follows = index > 0 ? std::optional(before[index - 1].id) : std::nullopt;
            found.push_back({before[index], std::nullopt, follows});
        } else if (*match->second != before[index]) {
            found.push_back({before[index], *match->second, std::nullopt});
        }
    }
    for (const Element& element : after) {
        if (!beforeIDs.contains(element.id)) found.push_back({std::nullopt, element, std::nullopt});
    }
    return found;
}

// Removed elements come back in the order they stood, each behind the element it followed (at
// the end when that one is gone too).
template <class Element>
void LibraryChange::undo(const std::vector<ElementChange<Element>>& changes, std::vector<Element>& current) {
    for (const ElementChange<Element>& change : changes) {
        // An alteration has the same id on both sides because the pair was matched by id, so
        // looking it up by its before id is enough.
        const auto element = withID(current, change.before ? change.before->id : change.after->id);
        if (change.before && change.after) {
            if (element != current.end()) restore(*element, *change.before, *change.after);
        } else if (change.after) {
            // An element added and changed since is someone else's now, and stays.
            if (element != current.end() && *element == *change.after) current.erase(element);
        } else if (element == current.end()) {
            auto place = current.begin();
            if (change.follows) {
                place = withID(current, *change.follows);
                // If the predecessor cannot be found, place stays at end and the element goes
                // last. An element that stood first has no predecessor and goes to the front.
                if (place != current.end()) ++place;
            }
            current.insert(place, *change.before);
        }
    }
}

}  // namespace varnelo
