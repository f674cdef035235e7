/*
 * Starts a program with posix_spawn under an exact environment, appending its standard output and
 * error to one file and feeding its input from /dev/null or a pipe. The object holds the child's
 * pid and the write end of that pipe. wait and stop set the pid to -1 after reaping, so the
 * destructor kills and reaps only a child not yet reaped. runProgram builds on these to run a
 * program to its end and return what it printed.
 */
#include "support/ChildProcess.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "support/TempDirectory.hpp"

#include <fstream>
#include <sstream>

namespace varnelo::test {

namespace {

// A name with a slash is used as given; otherwise each folder in the child's PATH, or
// "/usr/bin:/bin" when the map has none, is tried in order, and the first executable match wins.
// For example, PATH "/opt/x:/usr/bin" with "sh" tries /opt/x/sh, then /usr/bin/sh.
std::string searchPath(const std::string& program, const ChildProcess::Environment& environment) {
    if (program.find('/') != std::string::npos) return program;
    const auto path = environment.find("PATH");
    std::stringstream folders(path == environment.end() ? "/usr/bin:/bin" : path->second);
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    throw std::runtime_error("program not found: " + program);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const Environment& environment,
                           const std::filesystem::path& outputFile, Input input) {
    const std::string program = searchPath(arguments.at(0), environment);
    std::vector<char*> argv;
    // posix_spawn takes non-const char pointers; the strings belong to arguments and entries,
    // which outlive the spawn call.
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> entries;
    for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);

    // The file is opened with O_APPEND and created with mode 0600, so output from an earlier child
    // in the same file is kept, not truncated.
    const std::string output = outputFile.empty() ? "/dev/null" : outputFile.string();
    // Both ends close on exec: no other child may hold this child's input open.
    int inputPipe[2] = {-1, -1};
    if (input == Input::pipe && ::pipe2(inputPipe, O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe2");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input == Input::pipe) {
        posix_spawn_file_actions_adddup2(&actions, inputPipe[0], STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // Standard error duplicates the already redirected standard output, so both end up in one file
    // in the order they were written.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const int error = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // Only the child needs the read end, so it is closed here; the write end is kept in input_
    // even when the spawn failed, so that closeInput below releases it.
    if (input == Input::pipe) {
        ::close(inputPipe[0]);
        input_ = inputPipe[1];
    }
    if (error != 0) {
        closeInput();
        throw std::system_error(error, std::generic_category(), "posix_spawn " + program);
    }
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_), input_(other.input_) {
    other.pid_ = -1;
    other.input_ = -1;
}

ChildProcess::~ChildProcess() {
    closeInput();
    // Reaps a child that is still running, so no zombie remains after the object ends.
    if (pid_ > 0) stop(SIGKILL, std::chrono::seconds(5));
}

void ChildProcess::closeInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
}

// Retries only when a signal interrupts waitpid; on any other error the loop ends and the pid is
// still marked as reaped.
int ChildProcess::wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
}

// Polls every 5 ms with WNOHANG until the child ends or the timeout passes, then sends SIGKILL and
// waits without a limit; for example, a 100 ms timeout checks about twenty times before the
// SIGKILL.
int ChildProcess::stop(int signal, std::chrono::milliseconds timeout) {
    ::kill(pid_, signal);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            return wait();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    return status;
}

// Output goes to a temporary folder that is removed on return, so it is read first; a non-zero
// exit or a death by signal throws with the whole output as its message.
std::string runProgram(const std::vector<std::string>& arguments, const ChildProcess::Environment& environment) {
    const TempDirectory folder;
    const auto outputFile = folder / "output";
    ChildProcess child(arguments, environment, outputFile);
    const int status = child.wait();
    std::ifstream stream(outputFile);
    const std::string output((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(arguments.at(0) + " failed: " + output);
    }
    return output;
}

}  // namespace varnelo::test
