#pragma once

#include "support/ChildProcess.hpp"
#include "support/TempDirectory.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace varnelo::test {

// A private PulseAudio daemon for one test: its own runtime folder, home and socket, no sound
// card. Its default sink "varnelo_output" is a null sink (48 kHz stereo); its default source
// "varnelo_microphone" is a virtual microphone (44.1 kHz mono) that records whatever plays
// into the null sink "varnelo_microphone_input". Works as root and without a session bus.
//
// Construction also points this process's PulseAudio client settings (cookie, client.conf) into
// the private folder, so no test touches the user's home.
class SoundServer {
public:
    static constexpr const char* outputSink = "varnelo_output";
    static constexpr const char* microphoneSource = "varnelo_microphone";
    static constexpr const char* microphoneInputSink = "varnelo_microphone_input";

    SoundServer();
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // The server string to connect to ("unix:<folder>/pulse/native").
    const std::string& address() const { return address_; }
    pid_t pid() const { return daemon_->pid(); }
    const TempDirectory& folder() const { return folder_; }
    // The environment of a client of this server.
    ChildProcess::Environment clientEnvironment() const;
    // Runs pactl against this server and returns its output.
    std::string pactl(const std::vector<std::string>& arguments) const;

    // Starts a fake application: a copy of pacat renamed to `binaryName` (its process binary),
    // registered as `clientName` (its application name), playing a raw s16le 48 kHz stereo
    // file into `sink` (the default sink when empty) with 40 ms latency.
    ChildProcess play(const std::string& binaryName, const std::string& clientName,
                      const std::filesystem::path& rawFile, const std::string& sink = {}) const;
    // Starts a client that makes no sound (it records the default source into nothing), with
    // extra client properties ("key=value").
    ChildProcess idleClient(const std::string& binaryName, const std::string& clientName,
                            const std::vector<std::string>& properties = {}) const;
    // Plays a WAV file into `sink` with pacat and returns once it is done. The player buffers
    // 300 ms, so a busy machine does not starve it into gaps of silence.
    void playWave(const std::filesystem::path& waveFile, const std::string& sink) const;

    // Stops the daemon now (SIGKILL), as if the sound server had crashed.
    void kill();

private:
    std::filesystem::path renamedPacat(const std::string& binaryName) const;

    TempDirectory folder_;
    std::string address_;
    std::optional<ChildProcess> daemon_;
};

// Writes `seconds` of a sine tone as raw s16le 48 kHz stereo, the format `SoundServer::play` plays.
void writeToneFile(const std::filesystem::path& path, double frequency, double seconds, double amplitude = 0.5);

// Writes a 16-bit PCM WAV file of `channels` × `sampleRate` with one tone after another, each
// `secondsPerTone` long.
void writeToneSequenceWave(const std::filesystem::path& path, unsigned sampleRate, unsigned channels,
                           const std::vector<double>& frequencies, double secondsPerTone, double amplitude = 0.5);

}  // namespace varnelo::test
