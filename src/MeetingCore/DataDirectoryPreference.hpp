#pragma once

#include "MeetingCore/FileSystem.hpp"
#include "MeetingCore/UserPreferences.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

// The data folder the user chose, kept in the user preferences, and whether a folder may serve
// as one. The app takes `selectedRoot`, else `defaultRoot`, and runs `validate` before it opens
// its stores there; a newly selected folder is used from the next start.
namespace varnelo::DataDirectoryPreference {

// The preference key; its value is the folder's path as text.
inline constexpr std::string_view key = "localDataDirectory";
// An entry of this name does not make a folder non-empty.
inline constexpr std::string_view ignoredEntry = ".DS_Store";
// The beginning of the name of the empty file that proves a folder writable.
inline constexpr std::string_view writeProbePrefix = ".varnelo-write-check-";

// The longest path, in bytes, of a data folder: the job database's file names inside it must
// stay within SQLite's limit of 512 bytes for a path, or the database cannot be opened while
// everything else of the folder can.
inline constexpr std::size_t maximumPathLength = 480;

// userDataHome()/"Varnelo"; the folder is not created here.
std::filesystem::path defaultRoot();

// The stored folder made absolute, without "." and ".." components and without a trailing
// separator; no value when nothing or an empty text is stored.
std::optional<std::filesystem::path> selectedRoot(const UserPreferences& preferences);

// `folder` made absolute, without "." and ".." components and trailing separator, and with its
// symbolic links resolved as far as it exists: two paths name the same folder when these agree.
std::filesystem::path resolved(const std::filesystem::path& folder);

// Stores `folder` (made absolute and normal, symbolic links resolved) once `validate` accepts
// it; when it does not, its error is passed on and the previous choice stays.
void select(const std::filesystem::path& folder, UserPreferences& preferences, FileSystem& files = FileSystem::real());

// MeetingError storage "Der Pfad des Datenordners ist zu lang. Bitte in den Einstellungen einen
// Ordner mit kürzerem Pfad wählen." when `folder` is longer than `maximumPathLength`.
void validatePathLength(const std::filesystem::path& folder);

// Whether `folder` may be the data folder, in this order:
//  - its path must not be too long (`validatePathLength`);
//  - it must be an existing folder given by an absolute path, else MeetingError storage "Der
//    gewählte Datenordner ist nicht erreichbar. Bitte das Laufwerk verbinden oder in den
//    Einstellungen einen anderen Ordner wählen.";
//  - apart from ".DS_Store" it must be empty or hold both "varnelo.sqlite" and "Meetings",
//    else MeetingError storage "Bitte einen leeren Ordner oder einen vorhandenen
//    Tessivo-Datenordner wählen.";
//  - a "library.json" in it must decode with version 1 (MeetingError invalidData "Unbekannte
//    Bibliotheksversion."); above 64 MiB it is refused by its size, unread (MeetingError
//    invalidData "Ergebnisdatei ist zu groß.");
//  - a new empty file ".varnelo-write-check-<UUID>" can be created there and deleted again.
// Errors of the listing, of reading "library.json", of the JSON coder and of the probe reach
// the caller unchanged; a probe that cannot be deleted stays.
void validate(const std::filesystem::path& folder, FileSystem& files = FileSystem::real());

}  // namespace varnelo::DataDirectoryPreference
