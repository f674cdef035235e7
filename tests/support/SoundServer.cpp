/*
 * Starts a pulseaudio daemon of its own in folder_, with null sinks and a remapped microphone
 * source, and waits until pactl reaches it. Every client it starts gets an environment built from
 * scratch that points only at that daemon. writeToneFile and writeToneSequenceWave produce the raw
 * and WAV input that play and playWave feed to pacat.
 */
#include "support/SoundServer.hpp"

#include "support/Tone.hpp"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>

namespace varnelo::test {

namespace {

using namespace std::chrono_literals;

// How long the constructor keeps retrying pactl before it fails with the daemon's log.
constexpr auto startupLimit = 15s;

void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream << content;
    // Failing to open or to write shows in the stream state and throws.
    if (!stream) throw std::runtime_error("cannot write " + path.string());
}

// The daemon's script: a native socket that accepts clients without authentication, a 48 kHz
// stereo null sink as the default output, and a 44.1 kHz mono null sink whose monitor is remapped
// into the default source. Audio played into microphoneInputSink thus reaches anyone recording
// microphoneSource.
std::string daemonScript(const std::filesystem::path& socket) {
    return "load-module module-native-protocol-unix auth-anonymous=1 socket=" + socket.string() + "\n" +
           "load-module module-null-sink sink_name=" + SoundServer::outputSink + " rate=48000 channels=2\n" +
           "load-module module-null-sink sink_name=" + SoundServer::microphoneInputSink +
           " rate=44100 channels=1\n" + "load-module module-remap-source source_name=" +
           SoundServer::microphoneSource + " master=" + SoundServer::microphoneInputSink + ".monitor\n" +
           "set-default-sink " + SoundServer::outputSink + "\n" + "set-default-source " +
           SoundServer::microphoneSource + "\n";
}

std::vector<std::int16_t> toInt16(const std::vector<float>& samples) {
    std::vector<std::int16_t> result;
    result.reserve(samples.size());
    // Scales floats in [-1, 1] to 16 bits by rounding to nearest, e.g. 0.5 gives lrint(16383.5) =
    // 16384.
    for (const float s : samples) result.push_back(static_cast<std::int16_t>(std::lrint(s * 32767.0f)));
    return result;
}

template <class Value>
void putLittleEndian(std::string& target, Value value) {
    // Lowest byte first, e.g. 0x1234 appends 0x34 then 0x12. Callers pass unsigned types, and
    // signed samples are cast to uint16_t first, which keeps their two's-complement bits.
    for (std::size_t i = 0; i < sizeof(Value); ++i) target.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

SoundServer::SoundServer() {
    const auto runtime = folder_ / "runtime";
    std::filesystem::create_directories(runtime / "pulse");
    std::filesystem::create_directories(folder_ / "home");
    // The runtime folder is made owner-only, as XDG_RUNTIME_DIR is meant to be.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const auto socket = runtime / "pulse" / "native";
    address_ = "unix:" + socket.string();
    writeFile(folder_ / "daemon.pa", daemonScript(socket));
    // With autospawn off, a client that cannot connect reports an error instead of starting
    // another daemon.
    writeFile(folder_ / "client.conf", "autospawn = no\n");

    // Our own connections in this process read their cookie and client settings from here.
    ::setenv("PULSE_COOKIE", (folder_ / "cookie").c_str(), 1);
    ::setenv("PULSE_CLIENTCONFIG", (folder_ / "client.conf").c_str(), 1);

    ChildProcess::Environment environment = clientEnvironment();
    // The daemon itself listens on the socket named in its script, so it gets no PULSE_SERVER to
    // connect to.
    environment.erase("PULSE_SERVER");
    // -n skips the default script and -F loads ours. Staying in the foreground keeps it a child
    // process that kill can stop. Disabling idle exit keeps it alive between clients. Its output
    // goes to daemon.log.
    daemon_.emplace(std::vector<std::string>{"pulseaudio", "-n", "-F", (folder_ / "daemon.pa").string(),
                                             "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                                             "--use-pid-file=no", "--realtime=no", "--high-priority=no",
                                             "--log-target=stderr"},
                    environment, folder_ / "daemon.log");

    // Each failed pactl info, seen as a runtime_error, is retried every 20 ms until startupLimit
    // passes; the last failure then carries the daemon's log.
    const auto deadline = std::chrono::steady_clock::now() + startupLimit;
    for (;;) {
        try {
            pactl({"info"});
            return;
        } catch (const std::runtime_error&) {
            if (std::chrono::steady_clock::now() > deadline) {
                std::ifstream log(folder_ / "daemon.log");
                throw std::runtime_error("sound server did not start: " +
                                         std::string(std::istreambuf_iterator<char>(log), {}));
            }
            std::this_thread::sleep_for(20ms);
        }
    }
}

SoundServer::~SoundServer() { kill(); }

void SoundServer::kill() {
    // The daemon is stopped with SIGKILL. reset makes a second call, such as the destructor after
    // an explicit kill, do nothing.
    if (daemon_) daemon_->stop(SIGKILL, 5s);
    daemon_.reset();
}

ChildProcess::Environment SoundServer::clientEnvironment() const {
    const char* path = std::getenv("PATH");
    // Only PATH comes from this process, with /usr/bin:/bin when it is unset. LC_ALL=C keeps tool
    // output in one language for parsing.
    return {
        {"PATH", path ? path : "/usr/bin:/bin"},
        {"HOME", (folder_ / "home").string()},
        {"XDG_RUNTIME_DIR", (folder_ / "runtime").string()},
        {"PULSE_SERVER", address_},
        {"PULSE_CLIENTCONFIG", (folder_ / "client.conf").string()},
        // No session bus: fail at once instead of trying to start one.
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder_ / "no-session-bus").string()},
        {"LC_ALL", "C"},
    };
}

std::string SoundServer::pactl(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command{"pactl"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runProgram(command, clientEnvironment());
}

// Copies pacat under `binaryName` so the server sees a client process of that name. The copy is
// made once and reused by later calls.
std::filesystem::path SoundServer::renamedPacat(const std::string& binaryName) const {
    const auto folder = folder_ / "applications";
    std::filesystem::create_directories(folder);
    const auto copy = folder / binaryName;
    if (!std::filesystem::exists(copy)) std::filesystem::copy_file("/usr/bin/pacat", copy);
    return copy;
}

ChildProcess SoundServer::play(const std::string& binaryName, const std::string& clientName,
                               const std::filesystem::path& rawFile, const std::string& sink) const {
    // Raw s16le at 48 kHz stereo, the format writeToneFile produces. An empty `sink` leaves the
    // server's default sink.
    std::vector<std::string> command{renamedPacat(binaryName).string(), "--playback", "--raw",
                                     "--format=s16le",                  "--rate=48000", "--channels=2",
                                     "--client-name=" + clientName,     "--latency-msec=40"};
    if (!sink.empty()) command.push_back("--device=" + sink);
    command.push_back(rawFile.string());
    // Output goes to a log named after the binary, so two clients with the same binary name share
    // one log.
    return ChildProcess(command, clientEnvironment(), folder_ / (binaryName + ".log"));
}

ChildProcess SoundServer::idleClient(const std::string& binaryName, const std::string& clientName,
                                     const std::vector<std::string>& properties) const {
    // Records from the default source; each property is passed as "key=value" through --property.
    std::vector<std::string> command{renamedPacat(binaryName).string(), "--record", "--raw",
                                     "--client-name=" + clientName};
    for (const auto& property : properties) command.push_back("--property=" + property);
    return ChildProcess(command, clientEnvironment(), folder_ / (binaryName + ".log"));
}

void SoundServer::playWave(const std::filesystem::path& waveFile, const std::string& sink) const {
    // Runs to completion; pacat takes the format from the WAV header.
    runProgram({"pacat", "--playback", "--file-format=wav", "--device=" + sink, "--latency-msec=300",
                waveFile.string()},
               clientEnvironment());
}

void writeToneFile(const std::filesystem::path& path, double frequency, double seconds, double amplitude) {
    // E.g. 0.5 seconds gives 24000 frames at 48 kHz.
    const auto frames = static_cast<std::size_t>(seconds * 48000);
    const auto samples = toInt16(sineFrames(48000, frequency, amplitude, frames, {1.0f, 1.0f}));
    std::string bytes;
    for (const std::int16_t s : samples) putLittleEndian(bytes, static_cast<std::uint16_t>(s));
    writeFile(path, bytes);
}

void writeToneSequenceWave(const std::filesystem::path& path, unsigned sampleRate, unsigned channels,
                           const std::vector<double>& frequencies, double secondsPerTone, double amplitude) {
    const auto framesPerTone = static_cast<std::size_t>(secondsPerTone * sampleRate);
    std::vector<float> samples;
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        // Each tone gets the frame offset i * framesPerTone and the same gain on every channel.
        const auto tone = sineFrames(sampleRate, frequencies[i], amplitude, framesPerTone,
                                     std::vector<float>(channels, 1.0f), i * framesPerTone);
        samples.insert(samples.end(), tone.begin(), tone.end());
    }
    const auto pcm = toInt16(samples);
    // Two bytes per 16-bit sample, e.g. 1000 samples give 2000 data bytes.
    const auto dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    std::string wave = "RIFF";
    // The RIFF size excludes its own 8-byte header: "WAVE" (4) plus the fmt chunk (24) plus the
    // data header (8) is 36, then the data, e.g. 2036 for 2000 data bytes.
    putLittleEndian(wave, static_cast<std::uint32_t>(36 + dataBytes));
    wave += "WAVEfmt ";
    // The fmt chunk is 16 bytes long, and format 1 is plain PCM.
    putLittleEndian(wave, std::uint32_t{16});
    putLittleEndian(wave, std::uint16_t{1});
    putLittleEndian(wave, static_cast<std::uint16_t>(channels));
    putLittleEndian(wave, static_cast<std::uint32_t>(sampleRate));
    // Byte rate and block alignment, e.g. 48000 Hz stereo gives 192000 bytes per second and 4
    // bytes per frame.
    putLittleEndian(wave, static_cast<std::uint32_t>(sampleRate * channels * 2));
    putLittleEndian(wave, static_cast<std::uint16_t>(channels * 2));
    // Bits per sample.
    putLittleEndian(wave, std::uint16_t{16});
    wave += "data";
    putLittleEndian(wave, dataBytes);
    for (const std::int16_t s : pcm) putLittleEndian(wave, static_cast<std::uint16_t>(s));
    writeFile(path, wave);
}

}  // namespace varnelo::test
