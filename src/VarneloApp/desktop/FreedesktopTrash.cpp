/*
 * Moves a file or folder into the home trash in two steps. It first creates an info file
 * exclusively under "info", then renames the item into "files" under the same name, and it tries
 * numbered names until both steps succeed. Each step is followed by DurableFiles folder syncs, so
 * the info file is on disk before the item arrives and both directory changes are made durable.
 * The device check runs before any info file is written, and failures surface as
 * MeetingError::storage with German text or as std::system_error. restore moves the item back with
 * moveIntoPlace and then drops the info file, ignoring any failure to remove it.
 */
#include "VarneloApp/desktop/FreedesktopTrash.hpp"

#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/UserDataHome.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <system_error>

namespace varnelo {
namespace {

// Names tried before giving up: "<name>", "<name>.2", … "<name>.1000".
constexpr int maximumNameAttempts = 1000;

struct stat statusOf(const std::filesystem::path& path, bool followLink) {
    struct stat status {};
    const int result = followLink ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status);
    // A failed call becomes a std::system_error carrying errno and the path.
    if (result != 0) throw std::system_error(errno, std::generic_category(), "Nicht lesbar: " + path.string());
    return status;
}

bool isPresent(const std::filesystem::path& path) {
    struct stat status {};
    // lstat, so a dangling symlink still counts as present.
    return ::lstat(path.c_str(), &status) == 0;
}

// The path as the "Path" key wants it: every byte outside the unreserved characters and "/"
// written as %XX, so blanks, umlauts and line breaks in names survive the key=value line.
std::string escaped(const std::string& path) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const char character : path) {
        const auto byte = static_cast<unsigned char>(character);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                           byte == '~' || byte == '/';
        if (plain) {
            text += character;
        } else {
            text += '%';
            // The high nibble and then the low nibble become hex digits. For example, a blank
            // (0x20) becomes "%20", and the UTF-8 bytes of "ä" become "%C3%A4".
            text += digits[byte >> 4];
            text += digits[byte & 0x0F];
        }
    }
    return text;
}

// Local time without zone, as the file managers write and read it.
std::string deletionDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    char text[32];
    // The format yields 19 characters, which fit in the 32-byte buffer with its terminator.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

MeetingError otherDrive(const std::filesystem::path& item) {
    return MeetingError::storage("„" + item.string() +
                                 "“ liegt auf einem anderen Laufwerk als der Papierkorb und wurde nicht verschoben.");
}

void removeQuietly(const std::filesystem::path& file, FileSystem& files) noexcept {
    // Only std::system_error is swallowed here.
    try {
        files.removeFile(file);
    } catch (const std::system_error&) {
    }
}

}  // namespace

// Uses FileSystem::real() through the default argument.
FreedesktopTrash::FreedesktopTrash() : FreedesktopTrash(userDataHome() / "Trash") {}

FreedesktopTrash::FreedesktopTrash(std::filesystem::path folder, FileSystem& files)
    : folder_(std::move(folder)), files_(files) {}

std::filesystem::path FreedesktopTrash::moveToTrash(const std::filesystem::path& given) {
    // Made absolute, because the Path key needs an absolute path. A trailing slash leaves no
    // filename, so "/home/u/notes/" becomes "/home/u/notes".
    std::filesystem::path item = std::filesystem::absolute(given).lexically_normal();
    if (!item.has_filename()) item = item.parent_path();
    // lstat, so a symlink is trashed itself and not its target. A missing item throws here, before
    // any folder is made.
    const struct stat status = statusOf(item, false);

    // Both folders must exist before "files" can be checked for its device.
    DurableFiles::makePrivateFolders(folder_ / "files", files_);
    DurableFiles::makePrivateFolders(folder_ / "info", files_);
    // Renaming is the only move that never leaves half an item behind, and it works only
    // within one file system.
    if (statusOf(folder_ / "files", true).st_dev != status.st_dev) throw otherDrive(item);

    const std::string base = item.filename().string();
    for (int attempt = 1; attempt <= maximumNameAttempts; ++attempt) {
        // Attempt 1 uses the plain name and attempt 2 uses "a.txt.2"; the suffix goes after any
        // extension.
        const std::string name = attempt == 1 ? base : base + "." + std::to_string(attempt);
        // false only means the name was taken; every other failure has already thrown.
        if (!tryMove(item, name)) continue;
        const std::filesystem::path target = folder_ / "files" / name;
        // A rename that reports success still counts only if the target exists and the source is
        // gone.
        if (!isPresent(target) || isPresent(item)) {
            throw MeetingError::storage("„" + item.string() + "“ ist nicht im Papierkorb angekommen.");
        }
        return target;
    }
    throw MeetingError::storage("Im Papierkorb ist kein freier Name für „" + base + "“ zu finden.");
}

bool FreedesktopTrash::tryMove(const std::filesystem::path& item, const std::string& name) {
    const std::filesystem::path info = folder_ / "info" / (name + ".trashinfo");
    // The content is built before the file is created, so a failure there leaves nothing behind.
    const std::string content = trashInfo(item);
    try {
        DurableFiles::writeNewFile(info, bytesOf(content), files_);
    } catch (const std::system_error& error) {
        // An info file of that name already exists, so the next number is tried.
        if (error.code() == std::errc::file_exists) return false;
        throw;
    }
    try {
        // The info file is durable before the item arrives, so the trash never holds an
        // item that no file manager can restore.
        DurableFiles::syncFolder(info.parent_path(), files_);
        // When files/<name> exists, this fails with file_exists. The info file written above is
        // then removed and the next name is tried.
        files_.renameNoReplace(item, folder_ / "files" / name);
    } catch (const std::system_error& error) {
        removeQuietly(info, files_);
        if (error.code() == std::errc::file_exists) return false;
        // A rename across devices that got past the earlier check is reported with the same German
        // error.
        if (error.code() == std::errc::cross_device_link) throw otherDrive(item);
        throw;
    }
    // Both the folder that gained the item and the folder that lost it are synced.
    DurableFiles::syncFolder(folder_ / "files", files_);
    DurableFiles::syncFolder(item.parent_path(), files_);
    return true;
}

void FreedesktopTrash::restore(const std::filesystem::path& location, const std::filesystem::path& original) {
    DurableFiles::moveIntoPlace(location, original, files_);
    // The info name is derived the same way tryMove built it: the item's name in "files" plus
    // ".trashinfo".
    removeQuietly(folder_ / "info" / (location.filename().string() + ".trashinfo"), files_);
}

std::string FreedesktopTrash::trashInfo(const std::filesystem::path& item) {
    // For example: "[Trash Info]\nPath=/home/u/a%20b.txt\nDeletionDate=…\n".
    return "[Trash Info]\nPath=" + escaped(item.string()) + "\nDeletionDate=" + deletionDate() + "\n";
}

}  // namespace varnelo
