/*
 * Finds, normalises, stores and vets the data folder choice. Paths pass through `standardised`,
 * which makes them absolute, lexically normal and free of a trailing separator. When a folder is
 * chosen, `resolved` also follows symbolic links. `select` stores only what `validate` accepts.
 * `validate` checks length, existence, contents and any library file, and only then writes and
 * removes a probe file.
 */
#include "MeetingCore/DataDirectoryPreference.hpp"

#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/LibrarySnapshot.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/MeetingLibrary.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"
#include "MeetingCore/UserDataHome.hpp"
#include "MeetingCore/Uuid.hpp"

#include <set>
#include <string>
#include <system_error>

namespace varnelo::DataDirectoryPreference {
namespace {

const std::filesystem::path meetingsFolderName = "Meetings";

MeetingError unreachable() {
    return MeetingError::storage(
        "Der gewählte Datenordner ist nicht erreichbar. Bitte das Laufwerk verbinden oder in den Einstellungen "
        "einen anderen Ordner wählen.");
}

MeetingError notADataFolder() {
    return MeetingError::storage("Bitte einen leeren Ordner oder einen vorhandenen Tessivo-Datenordner wählen.");
}

// Absolute, with "." and ".." taken out and no trailing separator.
std::filesystem::path standardised(const std::filesystem::path& folder) {
    std::filesystem::path normal = std::filesystem::absolute(folder).lexically_normal();
    // lexically_normal keeps a trailing separator as an empty filename: "/a/b/" becomes "/a/b".
    // The root "/" has no relative path and stays as it is.
    if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
    return normal;
}

std::set<std::string> entryNames(const std::filesystem::path& folder) {
    std::set<std::string> names;
    // The iterator throws on a listing error. The ignored entry is erased so that a folder holding
    // only ".DS_Store" counts as empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    names.erase(std::string(ignoredEntry));
    return names;
}

void probeWriting(const std::filesystem::path& folder, FileSystem& files) {
    // A random suffix keeps the probe from colliding with a leftover probe or a concurrent check.
    const std::filesystem::path probe = folder / (std::string(writeProbePrefix) + Uuid::random().text());
    DurableFiles::writeNewFile(probe, {}, files);
    files.removeFile(probe);
}

}  // namespace

std::filesystem::path defaultRoot() {
    return userDataHome() / "Varnelo";
}

std::optional<std::filesystem::path> selectedRoot(const UserPreferences& preferences) {
    const std::optional<std::string> stored = preferences.string(key);
    // An empty stored text counts as no choice.
    if (!stored || stored->empty()) return std::nullopt;
    return standardised(*stored);
}

std::filesystem::path resolved(const std::filesystem::path& folder) {
    std::error_code unresolvable;
    // weakly_canonical resolves links for the part that exists. On error, the standardised path
    // without link resolution is used; the final `standardised` strips any trailing separator the
    // canonical form kept.
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(standardised(folder), unresolvable);
    return unresolvable ? standardised(folder) : standardised(canonical);
}

void select(const std::filesystem::path& folder, UserPreferences& preferences, FileSystem& files) {
    const std::filesystem::path chosen = resolved(folder);
    validate(chosen, files);
    // Written only after `validate` returns, so a thrown error leaves the stored choice untouched.
    preferences.setString(key, chosen.string());
}

void validatePathLength(const std::filesystem::path& folder) {
    // Counts units of the native string, which are bytes where paths are narrow strings.
    if (folder.native().size() > maximumPathLength) {
        throw MeetingError::storage(
            "Der Pfad des Datenordners ist zu lang. Bitte in den Einstellungen einen Ordner mit kürzerem Pfad wählen.");
    }
}

void validate(const std::filesystem::path& folder, FileSystem& files) {
    validatePathLength(folder);
    std::error_code unreadable;
    // A read error turns `is_directory` false, and relative paths are refused even when they
    // exist; both cases report the folder as unreachable.
    if (!folder.is_absolute() || !std::filesystem::is_directory(folder, unreadable)) throw unreachable();
    const std::set<std::string> names = entryNames(folder);
    if (!names.empty()) {
        // Both entries are required, so a folder holding only "Meetings" is refused.
        if (!names.contains(std::string(SQLiteJobStore::fileName)) || !names.contains(meetingsFolderName)) {
            throw notADataFolder();
        }
        if (names.contains(std::string(MeetingLibrary::fileName))) {
            // The snapshot itself is discarded; the call is made only for its decoding and size
            // errors.
            static_cast<void>(LibrarySnapshot::read(folder / MeetingLibrary::fileName, files));
        }
    }
    // The probe runs last, so a read-only folder is refused only after its contents have passed.
    probeWriting(folder, files);
}

}  // namespace varnelo::DataDirectoryPreference
