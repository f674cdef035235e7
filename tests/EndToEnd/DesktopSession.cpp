/*
 * Starts a private X display and session bus as child processes, learns the display number and bus
 * address from their logs, and points this process at both. `awaitLine` polls a log until a
 * finished line passes a test. The constructor must run Xvfb first, because the bus is started
 * with its DISPLAY. The destructor stops the two in the reverse order. `environment` then hands
 * the same display and bus to programs started later.
 */
#include "DesktopSession.hpp"

#include "support/FileTree.hpp"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace varnelo::test {
namespace {

using namespace std::chrono_literals;

// Shared limit for each awaited line, counted from the first poll of `awaitLine`.
constexpr auto startLimit = 30s;

// Waits until `file` holds a whole line that `accept` takes and returns it.
std::string awaitLine(const std::filesystem::path& file, const std::function<bool(const std::string&)>& accept,
                      const std::string& what) {
    const auto deadline = std::chrono::steady_clock::now() + startLimit;
    for (;;) {
        const std::string content = std::filesystem::exists(file) ? fileContent(file) : std::string();
        std::istringstream lines(content);
        // A last line with no newline yet ends in eof and is skipped, so a line still being
        // written is never taken.
        for (std::string line; std::getline(lines, line) && !lines.eof();) {
            if (accept(line)) return line;
        }
        // The error carries whatever the log held by then, to show why the start failed.
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error(what + " did not start: " + content);
        std::this_thread::sleep_for(20ms);
    }
}

ChildProcess::Environment plainEnvironment(const std::filesystem::path& home) {
    const char* path = std::getenv("PATH");
    // Only PATH and HOME are passed, with a fallback PATH when this process has none.
    return {{"PATH", path == nullptr ? "/usr/bin:/bin" : path}, {"HOME", home.string()}};
}

}  // namespace

DesktopSession::DesktopSession() {
    std::filesystem::create_directories(folder_ / "home");
    // Xvfb writes the display number it took to the descriptor -displayfd names, here its
    // standard output, on a line of its own.
    server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten",
                                             "tcp"},
                    plainEnvironment(folder_ / "home"), folder_ / "xvfb.log");
    display_ = ":" + awaitLine(
                          folder_ / "xvfb.log",
                          [](const std::string& line) {
                              // Only an all-digit, non-empty line counts, e.g. "99", which becomes
                              // ":99".
                              return !line.empty() && line.find_first_not_of("0123456789") == std::string::npos;
                          },
                          "Xvfb");
    ChildProcess::Environment busEnvironment = plainEnvironment(folder_ / "home");
    busEnvironment["DISPLAY"] = display_;
    bus_.emplace(std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--print-address"}, busEnvironment,
                 folder_ / "bus.log");
    // The bus prints its address as a line such as "unix:path=…".
    busAddress_ = awaitLine(
        folder_ / "bus.log", [](const std::string& line) { return line.starts_with("unix:"); }, "The session bus");
    ::setenv("DISPLAY", display_.c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", busAddress_.c_str(), 1);
}

DesktopSession::~DesktopSession() {
    // The accessibility bus that the session bus started ends with it.
    if (bus_) bus_->stop(SIGTERM, 10s);
    // The display goes last, after the bus that was given its DISPLAY.
    if (server_) server_->stop(SIGTERM, 10s);
}

DesktopSession& DesktopSession::ofThisProcess() {
    // Created on the first call and destroyed at process exit.
    static DesktopSession session;
    return session;
}

ChildProcess::Environment DesktopSession::environment() const {
    return {{"DISPLAY", display_},
            {"DBUS_SESSION_BUS_ADDRESS", busAddress_},
            {"QT_QPA_PLATFORM", "xcb"},
            {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}};
}

}  // namespace varnelo::test
