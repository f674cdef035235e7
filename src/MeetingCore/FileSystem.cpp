/*
 * Passes each durable-storage step straight to one system call, repeating open, read and write
 * when a signal interrupts them, and turns any other failure into std::system_error with errno and
 * the path.
 */
#include "MeetingCore/FileSystem.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace varnelo {
namespace {

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path) {
    // errno is read here, so fail must come right after the failing call.
    throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

}  // namespace

FileSystem& FileSystem::real() {
    // A function-local static: built once on first use, with thread-safe initialization by the
    // language.
    static FileSystem kernel;
    return kernel;
}

FileDescriptor FileSystem::open(const std::filesystem::path& path, int flags, mode_t mode) {
    int descriptor = -1;
    // EINTR means a signal cut the call short, not that the open failed, so it is tried again.
    do {
        descriptor = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) fail("Öffnen fehlgeschlagen:", path);
    return FileDescriptor(descriptor, path);
}

std::size_t FileSystem::read(const FileDescriptor& file, std::span<std::uint8_t> buffer) {
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
        // Returns after one successful call even if fewer bytes than the buffer holds arrived.
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) fail("Lesen fehlgeschlagen:", file.path());
    }
}

void FileSystem::write(const FileDescriptor& file, ByteView bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(file.get(), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            fail("Schreiben fehlgeschlagen:", file.path());
        }
        // A short write advances past what went out: 10 bytes with 4 written leaves 6 for the next
        // call.
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

void FileSystem::sync(const FileDescriptor& file) {
    if (::fsync(file.get()) != 0) fail("Synchronisieren fehlgeschlagen:", file.path());
}

std::uint64_t FileSystem::size(const FileDescriptor& file) {
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) fail("Dateigröße nicht lesbar:", file.path());
    return static_cast<std::uint64_t>(status.st_size);
}

void FileSystem::setPermissions(const FileDescriptor& file, mode_t mode) {
    if (::fchmod(file.get(), mode) != 0) fail("Zugriffsrechte nicht setzbar:", file.path());
}

void FileSystem::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    // The message names both paths, as in "Umbenennen fehlgeschlagen: a -> b".
    if (::rename(from.c_str(), to.c_str()) != 0) fail("Umbenennen fehlgeschlagen: " + from.string() + " ->", to);
}

void FileSystem::renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    // AT_FDCWD resolves relative paths against the current working directory, as rename does.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        fail("Verschieben fehlgeschlagen: " + from.string() + " ->", to);
    }
}

void FileSystem::makeDirectory(const std::filesystem::path& path, mode_t mode) {
    if (::mkdir(path.c_str(), mode) != 0) fail("Ordner nicht anlegbar:", path);
}

void FileSystem::removeFile(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0) fail("Löschen fehlgeschlagen:", path);
}

}  // namespace varnelo
