#pragma once

#include "MeetingCore/Bytes.hpp"
#include "MeetingCore/FileSystem.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/MeetingEntry.hpp"
#include "MeetingCore/MeetingFieldDefinition.hpp"
#include "MeetingCore/MeetingProject.hpp"
#include "MeetingCore/Uuid.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace varnelo {

// The whole content of a data folder's meeting library, "library.json". The empty snapshot
// (version 1, nothing in it, no field list) is what a new data folder starts with.
struct LibrarySnapshot {
    static constexpr std::int64_t currentVersion = 1;

    std::int64_t version = currentVersion;
    std::vector<MeetingProject> projects;
    // Newest first after reconciliation; otherwise in the order held.
    std::vector<MeetingEntry> meetings;
    // Always present after an update (empty when there are none).
    std::optional<std::vector<MeetingFieldDefinition>> customFields;

    bool operator==(const LibrarySnapshot&) const = default;

    // The entry of the meeting, or null.
    const MeetingEntry* meeting(const Uuid& id) const;
    MeetingEntry* meeting(const Uuid& id);

    // The snapshot as the library stores it: the field definitions replaced by their validated
    // form (an absent list counts as empty), every present metadata validated, project and
    // entry ids distinct, project names and titles not blank, every project id of an entry
    // naming a project. Throws the validation errors of the field definitions and metadata
    // unchanged, MeetingError invalidData "Ungültige Bibliotheksdaten." otherwise. The version
    // is neither checked nor changed.
    LibrarySnapshot validated() const;
    // The same checks in place, on a change of `previous` (null: check everything), a snapshot
    // that passed them: the field list is checked again only when it changed, and a meeting's
    // details and title only when `unchanged` (see `unchangedIn`) maps it to no entry of
    // `previous`. The field definitions become their validated form; the same errors.
    void validateChange(const LibrarySnapshot* previous, const std::vector<std::optional<std::size_t>>& unchanged);
    // The checks of `validated` for one entry of this snapshot: its details and title (left out
    // when they equal those of `previous`, the entry it replaces) and its project. The same errors.
    void validateMeeting(const MeetingEntry& entry, const MeetingEntry* previous) const;
    // For each meeting, the position in `previous` of an entry with the same id that is equal
    // to it; none for an entry that is new or changed.
    std::vector<std::optional<std::size_t>> unchangedIn(const LibrarySnapshot& previous) const;

    // Reads a library file whole and decodes it; throws MeetingError invalidData "Ergebnisdatei
    // ist zu groß." for a file above 64 MiB (its size is checked before anything is read, like
    // every result file's) and "Unbekannte Bibliotheksversion." unless its version is 1. File
    // and coding errors reach the caller.
    static LibrarySnapshot read(const std::filesystem::path& file, FileSystem& files = FileSystem::real());
    // The same for the bytes of such a file.
    static LibrarySnapshot decoded(ByteView bytes);

    Json toJson() const;
    // The JSON form with the meetings left out (an empty list), for a writer that puts in the
    // meetings' own texts.
    Json toJsonWithoutMeetings() const;
    static LibrarySnapshot fromJson(const Json& json);
};

}  // namespace varnelo
