#pragma once

#include "support/ChildProcess.hpp"
#include "support/SoundServer.hpp"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace varnelo::test {

// A fake conferencing application that is on the sound server from the start, playing silence,
// and plays its sound when told to: a renamed pacat reading raw s16le 48 kHz stereo from a pipe
// that a thread of the test fills with silence until `play`, then with the sound, at the pace
// the player takes it. The pipe holds a few milliseconds, so the sound starts at once.
class ApplicationSoundFeed {
public:
    ApplicationSoundFeed(const SoundServer& server, const std::string& binaryName, const std::string& clientName,
                         const std::filesystem::path& soundFile, const std::filesystem::path& folder);
    ~ApplicationSoundFeed();
    ApplicationSoundFeed(const ApplicationSoundFeed&) = delete;
    ApplicationSoundFeed& operator=(const ApplicationSoundFeed&) = delete;

    pid_t pid() const { return player_.pid(); }
    void play() { playing_ = true; }
    // Waits until the whole sound went to the player and it has ended (after playing it out).
    void waitUntilPlayed(std::chrono::milliseconds limit);

private:
    void feed(const std::filesystem::path& pipe);

    std::filesystem::path soundFile_;
    std::atomic<bool> playing_ = false;
    std::atomic<bool> stopping_ = false;
    std::atomic<bool> fed_ = false;
    ChildProcess player_;
    std::thread feeder_;
};

}  // namespace varnelo::test
