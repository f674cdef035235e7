#pragma once

#include "MeetingCore/FileSystem.hpp"

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

namespace varnelo::test {

// The real file system with one chosen step made to fail, for tests that walk an I/O fault
// through every step of a write path:
//
//     for (std::size_t step = 1;; ++step) {
//         FaultInjectingFileSystem files(step);
//         try { writeSomething(files); } catch (const std::system_error&) { check the state; }
//         if (!files.faultInjected()) break;   // the path has fewer steps: all were tried
//     }
//
// Steps are counted over all calls from 1. The failing step throws std::system_error with
// `error`; a failing write first writes half of its bytes (a torn write). In `Mode::once`
// later steps succeed again (cleanup runs); in `Mode::fromThenOn` every later step fails too,
// as on a device that has gone away.
class FaultInjectingFileSystem : public FileSystem {
public:
    enum class Mode { once, fromThenOn };

    // failingStep 0 injects nothing and only records the journal.
    explicit FaultInjectingFileSystem(std::size_t failingStep = 0, int error = EIO, Mode mode = Mode::once)
        : failingStep_(failingStep), error_(error), mode_(mode) {}

    bool faultInjected() const { return faultInjected_; }
    // Every step in order, as "operation path", e.g. "sync /tmp/x/.a.json.….tmp".
    const std::vector<std::string>& journal() const { return journal_; }
    std::size_t stepCount() const { return journal_.size(); }
    // The operation of every step in order, without the paths, e.g. "open", "write", "sync".
    std::vector<std::string> operations() const;
    // The journal entries from `firstStep` (0-based) on that change the disk or sync it: every
    // operation but open, read and size. Empty for code that only reads.
    std::vector<std::string> writingSteps(std::size_t firstStep = 0) const;

    FileDescriptor open(const std::filesystem::path& path, int flags, mode_t mode) override;
    std::size_t read(const FileDescriptor& file, std::span<std::uint8_t> buffer) override;
    void write(const FileDescriptor& file, ByteView bytes) override;
    void sync(const FileDescriptor& file) override;
    std::uint64_t size(const FileDescriptor& file) override;
    void setPermissions(const FileDescriptor& file, mode_t mode) override;
    void rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    void renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) override;
    void makeDirectory(const std::filesystem::path& path, mode_t mode) override;
    void removeFile(const std::filesystem::path& path) override;

private:
    // Records the step; true when this step is to fail.
    bool step(const std::string& operation, const std::filesystem::path& path);
    [[noreturn]] void fail(const std::string& operation, const std::filesystem::path& path) const;

    std::size_t failingStep_;
    int error_;
    Mode mode_;
    bool faultInjected_ = false;
    std::vector<std::string> journal_;
};

}  // namespace varnelo::test
