#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace varnelo::test {

// A real child process started with an exact environment (nothing inherited but what the
// map holds). The destructor kills a child that still runs (SIGKILL) and reaps it.
class ChildProcess {
public:
    using Environment = std::map<std::string, std::string>;
    // What the child reads: /dev/null (its input has ended at once), or a pipe that stays open
    // until `closeInput` or the end of this object.
    enum class Input { nullDevice, pipe };

    // Starts `arguments[0]` (a path, or a name looked up in PATH of `environment`). Standard
    // output and error go to `outputFile`, or /dev/null.
    ChildProcess(const std::vector<std::string>& arguments, const Environment& environment,
                 const std::filesystem::path& outputFile = {}, Input input = Input::nullDevice);
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess& operator=(ChildProcess&&) = delete;

    pid_t pid() const { return pid_; }
    // Sends `signal` and waits up to `timeout` for the end; then SIGKILL. Returns the wait status.
    int stop(int signal, std::chrono::milliseconds timeout);
    // Waits for the end; returns the wait status.
    int wait();
    // Closes our end of the input pipe: the child reads the end of its input.
    void closeInput();

private:
    pid_t pid_ = -1;
    int input_ = -1;
};

// Runs a program to its end and returns its standard output; throws std::runtime_error with
// the output when it exits with a non-zero status.
std::string runProgram(const std::vector<std::string>& arguments, const ChildProcess::Environment& environment);

}  // namespace varnelo::test
