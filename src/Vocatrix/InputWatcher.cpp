#include "Vocatrix/InputWatcher.hpp"

#include <cerrno>
#include <thread>
#include <unistd.h>

namespace varnelo::InputWatcher {

namespace {

void readToEnd() {
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count > 0 || (count < 0 && errno == EINTR)) continue;
        return;
    }
}

}  // namespace

void start(std::shared_ptr<DrainFlag> flag) {
    // Detached: a reader blocked on an input that never ends must not keep the process alive.
    std::thread([flag = std::move(flag)] {
        readToEnd();
        flag->set();
    }).detach();
}

}  // namespace varnelo::InputWatcher
