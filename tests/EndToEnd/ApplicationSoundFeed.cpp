/*
 * Plays a sound file as a given program and client through a player that a SoundServer starts and
 * that reads from a named pipe. The constructor makes the pipe, starts the player on it and starts
 * a feeder thread. That thread writes 10 ms blocks of silence until `playing_` is true, then
 * writes the whole sound file and sets `fed_` only if all of it was written. `waitUntilPlayed`
 * waits for `fed_`, then waits for the player to end and requires exit status 0. The destructor
 * sets `stopping_`, kills a player that still runs and joins the thread.
 */
#include "ApplicationSoundFeed.hpp"

#include "support/FileTree.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace varnelo::test {
namespace {

using namespace std::chrono_literals;

// 10 ms of 48 kHz stereo s16le.
constexpr std::size_t silenceBytes = 480 * 2 * 2;

std::filesystem::path madePipe(const std::filesystem::path& folder, const std::string& name) {
    const std::filesystem::path pipe = folder / (name + ".pipe");
    // Fails if anything already exists at the path; only the owner may read or write the pipe.
    if (::mkfifo(pipe.c_str(), 0600) != 0) throw std::runtime_error("cannot make the pipe " + pipe.string());
    // A player that ends early must not end the test through SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    return pipe;
}

// Writes everything unless the reader is gone.
bool writeAll(int descriptor, const char* bytes, std::size_t size) {
    // Retries after a signal. A write of 0 or an error means the reader is gone; with SIGPIPE
    // ignored, a closed reader gives an error instead of ending the process.
    while (size > 0) {
        const ssize_t written = ::write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

ApplicationSoundFeed::ApplicationSoundFeed(const SoundServer& server, const std::string& binaryName,
                                           const std::string& clientName, const std::filesystem::path& soundFile,
                                           const std::filesystem::path& folder)
    : soundFile_(soundFile), player_(server.play(binaryName, clientName, madePipe(folder, binaryName))) {
    // Uses the same pipe path that `madePipe` made for the player.
    feeder_ = std::thread([this, pipe = folder / (binaryName + ".pipe")] { feed(pipe); });
}

ApplicationSoundFeed::~ApplicationSoundFeed() {
    // Set first so that the feeder's open loop and silence loop both end.
    stopping_ = true;
    // Only a player that still runs: a process id of -1 would signal every process.
    if (player_.pid() > 0) player_.stop(SIGKILL, 5s);
    // Joined after the player is stopped, so no write is left waiting on a full pipe.
    feeder_.join();
}

void ApplicationSoundFeed::feed(const std::filesystem::path& pipe) {
    // Opening for writing waits for the player; without blocking, so that a stop is seen.
    int descriptor = -1;
    while (descriptor < 0 && !stopping_) {
        // Opening a pipe for writing without blocking fails until a reader has it open, so the
        // loop polls every 5 ms until then.
        descriptor = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0) std::this_thread::sleep_for(5ms);
    }
    if (descriptor < 0) return;
    ::fcntl(descriptor, F_SETFL, 0);
    ::fcntl(descriptor, F_SETPIPE_SZ, 4096);
    const std::string silence(silenceBytes, '\0');
    bool open = true;
    while (open && !playing_ && !stopping_) open = writeAll(descriptor, silence.data(), silence.size());
    // The sound follows only if the reader is still there and no stop was asked for.
    if (open && !stopping_) {
        const std::string sound = fileContent(soundFile_);
        // True only if every byte of the file reached the pipe.
        fed_ = writeAll(descriptor, sound.data(), sound.size());
    }
    ::close(descriptor);
}

void ApplicationSoundFeed::waitUntilPlayed(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!fed_) {
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the application's sound did not play");
        std::this_thread::sleep_for(50ms);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Sends no signal and waits for the player to end. It waits at least 1000 ms even when the
    // deadline has already passed.
    const int status = player_.stop(0, std::max(left, std::chrono::milliseconds(1000)));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the application's player failed");
}

}  // namespace varnelo::test
