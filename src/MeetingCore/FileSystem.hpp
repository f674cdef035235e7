#pragma once

#include "MeetingCore/Bytes.hpp"
#include "MeetingCore/FileDescriptor.hpp"

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>

namespace varnelo {

// The single seam between durable-storage code and the kernel. Every step that can fail on
// the way to a durable file goes through one of these calls, so tests can hand in a subclass
// that fails a chosen step (see tests/support/FaultInjectingFileSystem) and walk the fault
// through every step of a write path. Code that writes durably takes a `FileSystem&` whose
// default is `FileSystem::real()`.
//
// Every call throws std::system_error carrying errno, with a German description that names
// the path; callers pass it on unchanged.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // The kernel itself; shared, stateless, usable from any thread.
    static FileSystem& real();

    // open(2); O_CLOEXEC is always added.
    virtual FileDescriptor open(const std::filesystem::path& path, int flags, mode_t mode);
    // One read(2) into `buffer` (interrupted calls are repeated); 0 at the end of the file.
    virtual std::size_t read(const FileDescriptor& file, std::span<std::uint8_t> buffer);
    // Writes all of `bytes`, repeating short writes.
    virtual void write(const FileDescriptor& file, ByteView bytes);
    // fsync(2): the file's data and metadata reach the device.
    virtual void sync(const FileDescriptor& file);
    // The size fstat(2) reports.
    virtual std::uint64_t size(const FileDescriptor& file);
    // fchmod(2).
    virtual void setPermissions(const FileDescriptor& file, mode_t mode);
    // rename(2): replaces an existing target.
    virtual void rename(const std::filesystem::path& from, const std::filesystem::path& to);
    // renameat2(2) with RENAME_NOREPLACE: fails with EEXIST when the target exists.
    virtual void renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);
    // mkdir(2); fails with EEXIST when something is there already.
    virtual void makeDirectory(const std::filesystem::path& path, mode_t mode);
    // unlink(2).
    virtual void removeFile(const std::filesystem::path& path);
};

}  // namespace varnelo
