#pragma once

#include "MeetingCore/FileDescriptor.hpp"

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace varnelo {

// One running worker program with the channels the app keeps to it: standard input a pipe
// whose write end this object holds until `closeInput`, standard output a pipe read by a
// thread of its own, standard error the null device. A second thread waits for the end of the
// process and reaps it, so nobody else ever blocks on it. Every descriptor is close-on-exec:
// the child inherits only its three standard channels.
//
// The end is reported after the output has been read to its end, so the worker's last line
// (its "failed" message) always comes before it; should something else keep the output open,
// the end is reported anyway after `outputGrace`.
class WorkerProcess {
public:
    // Runs on the output thread with the read end of the worker's standard output; it owns the
    // descriptor and returns at the end of the output.
    using OutputReader = std::function<void(FileDescriptor output)>;
    // Runs on the waiting thread once the process has ended, with its exit status, or 128 plus
    // the number of the signal that ended it: a crash is never a success.
    using EndHandler = std::function<void(int exitStatus)>;

    static constexpr std::chrono::seconds outputGrace{2};

    // Starts `executable` with `arguments` (without the program path, which is put first) and
    // this process's environment and working folder. Throws std::system_error with the system's
    // error when the pipes cannot be made or the program cannot be started.
    WorkerProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                  OutputReader readOutput, EndHandler ended);
    // A process still running is killed (SIGKILL); waits for both threads, so the handlers
    // have returned when the object is gone.
    ~WorkerProcess();
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Closes the write end of the worker's standard input: the worker reads its end. A second
    // call does nothing; errors are ignored.
    void closeInput();
    // Sends `signal` unless the process has ended and been reaped (so a reused process id is
    // never hit). Nothing waits for the end.
    void signal(int signal);

private:
    void waitForEnd(const EndHandler& ended);

    pid_t pid_ = -1;
    FileDescriptor input_;
    std::mutex reaping_;
    bool reaped_ = false;
    std::mutex output_;
    std::condition_variable outputEnded_;
    bool outputDone_ = false;
    std::thread reader_;
    std::thread waiter_;
};

}  // namespace varnelo
