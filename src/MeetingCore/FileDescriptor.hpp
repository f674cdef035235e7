#pragma once

#include <filesystem>
#include <utility>

namespace varnelo {

// An open file or folder, closed when the object ends. It remembers the path it was opened
// with so that errors of later steps can say which file failed.
class FileDescriptor {
public:
    FileDescriptor() = default;
    FileDescriptor(int descriptor, std::filesystem::path path) : descriptor_(descriptor), path_(std::move(path)) {}
    ~FileDescriptor() { close(); }

    FileDescriptor(FileDescriptor&& other) noexcept
        : descriptor_(std::exchange(other.descriptor_, -1)), path_(std::move(other.path_)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const noexcept { return descriptor_; }
    const std::filesystem::path& path() const noexcept { return path_; }
    explicit operator bool() const noexcept { return descriptor_ >= 0; }

    // Closes now; an error while closing is ignored (every write that matters was synced).
    void close() noexcept;

private:
    int descriptor_ = -1;
    std::filesystem::path path_;
};

}  // namespace varnelo
