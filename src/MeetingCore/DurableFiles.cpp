#include "MeetingCore/DurableFiles.hpp"

#include "MeetingCore/Uuid.hpp"

#include <fcntl.h>

#include <algorithm>
#include <system_error>

namespace varnelo::DurableFiles {
namespace {

std::filesystem::path temporarySibling(const std::filesystem::path& file) {
    // Hidden, unique and in the target's own folder, so the rename stays on one file system.
    return file.parent_path() / ("." + file.filename().string() + "." + Uuid::random().text() + ".tmp");
}

// Removes a file this code created and could not finish; the original error is the one that
// matters, so a failure to remove is not reported.
void removeUnfinished(const std::filesystem::path& file, FileSystem& files) noexcept {
    try {
        files.removeFile(file);
    } catch (const std::system_error&) {
    }
}

}  // namespace

void writeNewFile(const std::filesystem::path& file, ByteView bytes, FileSystem& files) {
    FileDescriptor descriptor = files.open(file, O_WRONLY | O_CREAT | O_EXCL, privateFileMode);
    try {
        // The creation mode is filtered by the umask; make the permissions exact.
        files.setPermissions(descriptor, privateFileMode);
        files.write(descriptor, bytes);
        files.sync(descriptor);
    } catch (...) {
        descriptor.close();
        removeUnfinished(file, files);
        throw;
    }
}

void replaceAtomically(const std::filesystem::path& file, ByteView bytes, FileSystem& files) {
    const std::filesystem::path temporary = temporarySibling(file);
    // The temporary file is ours alone: a failure is told as one of the file the caller
    // writes, which is the one its user knows, with the system's error kept.
    try {
        writeNewFile(temporary, bytes, files);
        try {
            files.rename(temporary, file);
        } catch (...) {
            removeUnfinished(temporary, files);
            throw;
        }
    } catch (const std::system_error& failure) {
        throw std::system_error(failure.code(), "Die Datei „" + file.string() + "“ konnte nicht gespeichert werden");
    }
    syncFolder(file.parent_path(), files);
}

void syncFolder(const std::filesystem::path& folder, FileSystem& files) {
    const FileDescriptor descriptor = files.open(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY, 0);
    files.sync(descriptor);
}

void makePrivateFolder(const std::filesystem::path& folder, FileSystem& files) {
    files.makeDirectory(folder, privateFolderMode);
}

void makePrivateFolders(const std::filesystem::path& folder, FileSystem& files) {
    std::filesystem::path walked;
    for (const auto& part : folder) {
        walked /= part;
        if (part.empty() || std::filesystem::is_directory(walked)) continue;
        try {
            files.makeDirectory(walked, privateFolderMode);
        } catch (const std::system_error& error) {
            // Another process may have made it meanwhile; anything else in the way is an error.
            if (error.code() != std::errc::file_exists || !std::filesystem::is_directory(walked)) throw;
        }
    }
}

void moveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to, FileSystem& files) {
    files.renameNoReplace(from, to);
    syncFolder(to.parent_path(), files);
    if (from.parent_path() != to.parent_path()) syncFolder(from.parent_path(), files);
}

Bytes readFile(const std::filesystem::path& file, std::uint64_t limit, const MeetingError& tooLarge,
               FileSystem& files) {
    const FileDescriptor descriptor = files.open(file, O_RDONLY, 0);
    const std::uint64_t size = files.size(descriptor);
    if (size > limit) throw tooLarge;
    // One spare byte notices a file that grew after fstat.
    Bytes data(static_cast<std::size_t>(size) + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == data.size()) {
            if (filled > limit) throw tooLarge;
            data.resize(static_cast<std::size_t>(std::min<std::uint64_t>(limit + 1, filled * 2)));
        }
        const std::size_t got = files.read(descriptor, std::span(data).subspan(filled));
        if (got == 0) break;
        filled += got;
    }
    if (filled > limit) throw tooLarge;
    data.resize(filled);
    return data;
}

Bytes readFile(const std::filesystem::path& file, FileSystem& files) {
    return readFile(file, noSizeLimit, MeetingError::storage("Datei ist zu groß."), files);
}

std::optional<Bytes> readOptionalFile(const std::filesystem::path& file, std::uint64_t limit,
                                      const MeetingError& tooLarge, FileSystem& files) {
    try {
        return readFile(file, limit, tooLarge, files);
    } catch (const std::system_error& error) {
        if (error.code() == std::errc::no_such_file_or_directory) return std::nullopt;
        throw;
    }
}

}  // namespace varnelo::DurableFiles
