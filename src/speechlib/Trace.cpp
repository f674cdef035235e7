/*
 * Appends one JSON line per record to the file named by NEMO_STANDIN_TRACE, reading the variable
 * again and reopening the file for every line; a process-wide mutex orders writers within one
 * process.
 */
#include "speechlib/Trace.hpp"

#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <unistd.h>

namespace varnelo::speech {

namespace {

constexpr const char* variable = "NEMO_STANDIN_TRACE";

std::mutex& writing() {
    static std::mutex lock;
    return lock;
}

}  // namespace

bool Trace::enabled() noexcept {
    const char* path = std::getenv(variable);
    return path != nullptr && *path != '\0';
}

void Trace::append(const nlohmann::json& line) {
    const char* path = std::getenv(variable);
    if (path == nullptr || *path == '\0') {
        return;
    }
    // The replace handler turns invalid UTF-8, such as a raw model path, into replacement
    // characters instead of throwing.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    const std::lock_guard<std::mutex> guard(writing());
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    // One write per line: appends of whole lines do not interleave between processes.
    [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
    ::close(fd);
}

}  // namespace varnelo::speech
