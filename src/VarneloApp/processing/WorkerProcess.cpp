#include "VarneloApp/processing/WorkerProcess.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <system_error>

extern char** environ;

namespace varnelo {
namespace {

struct Pipe {
    FileDescriptor readEnd;
    FileDescriptor writeEnd;
};

Pipe makePipe(const char* purpose) {
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), purpose);
    return {FileDescriptor(ends[0], purpose), FileDescriptor(ends[1], purpose)};
}

// posix_spawn's file actions, released with the object.
class SpawnActions {
public:
    SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    // dup2 clears close-on-exec on the target, so only the three standard channels reach the child.
    void connect(int descriptor, int target) {
        check(::posix_spawn_file_actions_adddup2(&actions_, descriptor, target));
    }
    // Opened in the child only, as the descriptor it keeps: close-on-exec would close it again
    // whenever the open lands on `target` itself.
    void discard(int target) {
        check(::posix_spawn_file_actions_addopen(&actions_, target, "/dev/null", O_WRONLY, 0));
    }
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    static void check(int result) {
        if (result != 0) throw std::system_error(result, std::generic_category(), "posix_spawn_file_actions");
    }
    posix_spawn_file_actions_t actions_{};
};

int exitStatusOf(int waitStatus) {
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

}  // namespace

WorkerProcess::WorkerProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                             OutputReader readOutput, EndHandler ended) {
    Pipe input = makePipe("worker input");
    Pipe output = makePipe("worker output");
    SpawnActions actions;
    actions.connect(input.readEnd.get(), STDIN_FILENO);
    actions.connect(output.writeEnd.get(), STDOUT_FILENO);
    actions.discard(STDERR_FILENO);

    std::vector<std::string> words{executable.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    if (const int result = ::posix_spawn(&pid_, executable.c_str(), actions.get(), nullptr, argv.data(), environ);
        result != 0) {
        throw std::system_error(result, std::generic_category(), executable.string());
    }
    // Only the child may hold these ends, or the worker would never see the end of its input
    // and the reader never the end of the output.
    input.readEnd.close();
    output.writeEnd.close();
    input_ = std::move(input.writeEnd);
    reader_ = std::thread([this, readOutput = std::move(readOutput), descriptor = std::move(output.readEnd)]() mutable {
        readOutput(std::move(descriptor));
        const std::lock_guard lock(output_);
        outputDone_ = true;
        outputEnded_.notify_all();
    });
    waiter_ = std::thread([this, ended = std::move(ended)] { waitForEnd(ended); });
}

WorkerProcess::~WorkerProcess() {
    signal(SIGKILL);
    input_.close();
    waiter_.join();
    reader_.join();
}

void WorkerProcess::closeInput() {
    input_.close();
}

void WorkerProcess::signal(int signal) {
    const std::lock_guard lock(reaping_);
    if (!reaped_) ::kill(pid_, signal);
}

void WorkerProcess::waitForEnd(const EndHandler& ended) {
    // Wait without reaping first: while the process is a zombie its id cannot be reused, so
    // `signal` can check `reaped_` and send under the same lock.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    int status = 0;
    {
        const std::lock_guard lock(reaping_);
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
    }
    {
        std::unique_lock lock(output_);
        outputEnded_.wait_for(lock, outputGrace, [this] { return outputDone_; });
    }
    ended(exitStatusOf(status));
}

}  // namespace varnelo
