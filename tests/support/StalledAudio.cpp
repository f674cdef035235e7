/*
 * Swaps a chunk's audio file for a named pipe, keeping its bytes in memory, so a worker that opens
 * it blocks until release writes them or restore puts the file back unread.
 */
#include "support/StalledAudio.hpp"

#include "support/FileTree.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace varnelo::test {

StalledAudio::StalledAudio(const std::filesystem::path& chunkFolder)
    : file_(chunkFolder / "audio.wav"), content_(fileContent(file_)) {
    std::filesystem::remove(file_);
    if (::mkfifo(file_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
}

void StalledAudio::release() {
    const std::filesystem::path real = file_.string() + ".real";
    std::ofstream(real, std::ios::binary) << content_;
    // Opening a pipe for writing blocks until a reader opens it, so release returns only after a
    // worker has done so.
    const int pipe = ::open(file_.c_str(), O_WRONLY | O_CLOEXEC);  // waits for the worker's open
    // The worker keeps reading its open pipe, while anyone opening the path afterwards gets the
    // regular file.
    std::filesystem::rename(real, file_);
    [[maybe_unused]] const ssize_t written = ::write(pipe, content_.data(), content_.size());
    ::close(pipe);
}

void StalledAudio::restore() {
    std::filesystem::remove(file_);
    std::ofstream(file_, std::ios::binary) << content_;
}

}  // namespace varnelo::test
