#pragma once

#include "VarneloApp/capture/AudioFormat.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <pulse/stream.h>

namespace varnelo {

class PulseConnection;

// One PulseAudio record stream of float samples: from a source (a microphone or a sink's
// monitor), or from the monitor of one sink input only. Its read callback copies what the
// server delivered, stamps it with the arrival time and hands it on at once; nothing else
// happens on the sound server's thread.
//
// Every member needs the connection's lock (callbacks run with it held).
class PulseRecordStream {
public:
    struct Target {
        // Source name; empty for the server's choice (the sink input's monitor, or the default).
        std::string device;
        // Record only this sink input (through its sink's monitor).
        std::optional<std::uint32_t> sinkInput;
        // The stream ends instead of following its source elsewhere.
        bool dontMove = true;
    };
    // Interleaved frames in the stream's format and the arrival time (host seconds) of the last frame.
    using AudioHandler = std::function<void(AudioFormat format, std::vector<float> samples, double arrivalTime)>;
    // The stream becomes ready or ends (failed, or killed by the server).
    using StateHandler = std::function<void()>;

    // Creates and connects the stream. `format` is the wanted format; with `deviceFormat` the
    // source's own rate and channel count are taken instead (see `format()` once ready).
    PulseRecordStream(PulseConnection& connection, const Target& target, AudioFormat format, bool deviceFormat,
                      AudioHandler audio, StateHandler stateChanged);
    ~PulseRecordStream();
    PulseRecordStream(const PulseRecordStream&) = delete;
    PulseRecordStream& operator=(const PulseRecordStream&) = delete;

    bool isReady() const;
    bool hasEnded() const;
    // The format of the delivered samples (final once ready).
    AudioFormat format() const;

private:
    static void onRead(pa_stream* stream, std::size_t bytes, void* self);
    static void onState(pa_stream* stream, void* self);

    pa_stream* stream_ = nullptr;
    AudioHandler audio_;
    StateHandler stateChanged_;
};

}  // namespace varnelo
