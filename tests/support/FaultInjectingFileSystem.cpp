/*
 * Wraps each FileSystem operation so that it is first written to a journal as "operation path" and
 * may then fail on purpose. Steps are numbered from 1 in call order. The configured step fails
 * alone, or in fromThenOn mode together with every later step, by throwing std::system_error with
 * the configured error. Tests read the journal back, as bare operation names or as the writing
 * steps from a given index, to check what ran and in which order.
 */
#include "support/FaultInjectingFileSystem.hpp"

#include <system_error>

namespace varnelo::test {

// The name is the text before the first space, so "rename /a/b" gives "rename".
std::vector<std::string> FaultInjectingFileSystem::operations() const {
    std::vector<std::string> names;
    for (const std::string& step : journal_) names.push_back(step.substr(0, step.find(' ')));
    return names;
}

// firstStep is a 0-based journal index; open, read and size are left out as non-writing, and every
// other step is kept with its path.
std::vector<std::string> FaultInjectingFileSystem::writingSteps(std::size_t firstStep) const {
    const std::vector<std::string> names = operations();
    std::vector<std::string> writing;
    for (std::size_t index = firstStep; index < journal_.size(); ++index) {
        if (names[index] != "open" && names[index] != "read" && names[index] != "size") writing.push_back(journal_[index]);
    }
    return writing;
}

// The step is recorded before the decision, so a failed step still appears in the journal. A
// failing step of 0 turns injection off; with 3, single mode fails only the third call, while
// fromThenOn fails the third and every later one. faultInjected_ stays true once any step has
// failed.
bool FaultInjectingFileSystem::step(const std::string& operation, const std::filesystem::path& path) {
    journal_.push_back(operation + " " + path.string());
    const std::size_t number = journal_.size();
    const bool fails = failingStep_ != 0 && (number == failingStep_ || (mode_ == Mode::fromThenOn && number > failingStep_));
    faultInjected_ = faultInjected_ || fails;
    return fails;
}

void FaultInjectingFileSystem::fail(const std::string& operation, const std::filesystem::path& path) const {
    throw std::system_error(error_, std::generic_category(), "injected fault: " + operation + " " + path.string());
}

FileDescriptor FaultInjectingFileSystem::open(const std::filesystem::path& path, int flags, mode_t mode) {
    if (step("open", path)) fail("open", path);
    return FileSystem::open(path, flags, mode);
}

std::size_t FaultInjectingFileSystem::read(const FileDescriptor& file, std::span<std::uint8_t> buffer) {
    if (step("read", file.path())) fail("read", file.path());
    return FileSystem::read(file, buffer);
}

// A failing write first writes the first half of the bytes, rounded down (4 of 9), so tests see a
// partly written file, and then throws.
void FaultInjectingFileSystem::write(const FileDescriptor& file, ByteView bytes) {
    if (step("write", file.path())) {
        FileSystem::write(file, bytes.first(bytes.size() / 2));
        fail("write", file.path());
    }
    FileSystem::write(file, bytes);
}

void FaultInjectingFileSystem::sync(const FileDescriptor& file) {
    if (step("sync", file.path())) fail("sync", file.path());
    FileSystem::sync(file);
}

std::uint64_t FaultInjectingFileSystem::size(const FileDescriptor& file) {
    if (step("size", file.path())) fail("size", file.path());
    return FileSystem::size(file);
}

void FaultInjectingFileSystem::setPermissions(const FileDescriptor& file, mode_t mode) {
    if (step("setPermissions", file.path())) fail("setPermissions", file.path());
    FileSystem::setPermissions(file, mode);
}

// Renames are journaled and reported under the target path, not the source.
void FaultInjectingFileSystem::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (step("rename", to)) fail("rename", to);
    FileSystem::rename(from, to);
}

void FaultInjectingFileSystem::renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (step("renameNoReplace", to)) fail("renameNoReplace", to);
    FileSystem::renameNoReplace(from, to);
}

void FaultInjectingFileSystem::makeDirectory(const std::filesystem::path& path, mode_t mode) {
    if (step("makeDirectory", path)) fail("makeDirectory", path);
    FileSystem::makeDirectory(path, mode);
}

void FaultInjectingFileSystem::removeFile(const std::filesystem::path& path) {
    if (step("removeFile", path)) fail("removeFile", path);
    FileSystem::removeFile(path);
}

}  // namespace varnelo::test
