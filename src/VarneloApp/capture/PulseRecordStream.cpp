/*
 * Wraps one float32 record stream on the connection's context, tagged with a media role and
 * optionally tied to a single sink input's monitor. The stream asks for fragments of about 20 ms.
 * The read callback drains every fragment waiting, merges them and passes them to the audio
 * handler with one arrival time. The state callback only forwards to stateChanged. Both callbacks
 * are detached before the stream is released, on failure and in the destructor, so neither can
 * reach a destroyed object.
 */
#include "VarneloApp/capture/PulseRecordStream.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "VarneloApp/capture/HostTime.hpp"
#include "VarneloApp/capture/PulseConnection.hpp"

#include <pulse/proplist.h>

#include <cstring>

namespace varnelo {

namespace {

// Deliveries every 20 ms or so: small enough for smooth levels, large enough to be cheap.
constexpr double fragmentSeconds = 0.02;

}  // namespace

PulseRecordStream::PulseRecordStream(PulseConnection& connection, const Target& target, AudioFormat format,
                                     bool deviceFormat, AudioHandler audio, StateHandler stateChanged)
    : audio_(std::move(audio)), stateChanged_(std::move(stateChanged)) {
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, format.sampleRate, static_cast<std::uint8_t>(format.channels)};
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "production");
    stream_ = pa_stream_new_with_proplist(connection.context(), "Aufnahme", &spec, nullptr, properties);
    pa_proplist_free(properties);
    if (stream_ == nullptr) throw MeetingError::invalidData("Aufnahmestrom konnte nicht angelegt werden: " + connection.lastError());
    pa_stream_set_read_callback(stream_, &PulseRecordStream::onRead, this);
    pa_stream_set_state_callback(stream_, &PulseRecordStream::onState, this);
    // Set before pa_stream_connect_record below, which is when the monitor choice takes effect.
    if (target.sinkInput) pa_stream_set_monitor_stream(stream_, *target.sinkInput);

    const auto bytesPerSecond = static_cast<double>(pa_bytes_per_second(&spec));
    pa_buffer_attr attributes;
    // (uint32_t)-1 leaves a field to the server; only the record fragment size is chosen. At 48000
    // Hz stereo float, 384000 bytes/s × 0.02 gives 7680 bytes, 960 frames.
    attributes.maxlength = attributes.tlength = attributes.prebuf = attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(bytesPerSecond * fragmentSeconds);
    int flags = PA_STREAM_ADJUST_LATENCY;
    // The fix flags take the source's own rate and channel count, so the requested format only
    // holds until the stream is ready.
    if (deviceFormat) flags |= PA_STREAM_FIX_RATE | PA_STREAM_FIX_CHANNELS;
    if (target.dontMove) flags |= PA_STREAM_DONT_MOVE;
    // An empty device passes nullptr, leaving the choice of source to the server.
    if (pa_stream_connect_record(stream_, target.device.empty() ? nullptr : target.device.c_str(), &attributes,
                                 static_cast<pa_stream_flags_t>(flags)) < 0) {
        // The error text is read before the cleanup calls. The constructor throws, so the
        // destructor never runs, and this branch must release the stream itself.
        const std::string reason = connection.lastError();
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_unref(stream_);
        throw MeetingError::invalidData("Aufnahmestrom konnte nicht verbunden werden: " + reason);
    }
}

PulseRecordStream::~PulseRecordStream() {
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    // Only a stream still creating or ready is disconnected; a failed or terminated one is just
    // released.
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
}

bool PulseRecordStream::isReady() const { return pa_stream_get_state(stream_) == PA_STREAM_READY; }

bool PulseRecordStream::hasEnded() const { return !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)); }

// Reads the stream's actual spec, which can differ from the requested one while the fix flags are
// pending.
AudioFormat PulseRecordStream::format() const {
    const pa_sample_spec* spec = pa_stream_get_sample_spec(stream_);
    return {spec->rate, spec->channels};
}

void PulseRecordStream::onRead(pa_stream* stream, std::size_t, void* self) {
    // Taken before copying, so the time reflects the delivery rather than the copy work.
    const double arrivalTime = hostSecondsNow();
    std::vector<float> samples;
    for (;;) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        // A negative result or zero bytes means nothing more is buffered. Each peeked fragment is
        // dropped before the next peek.
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) break;
        // Counts floats, not frames: 7680 bytes give 1920 floats, which is 960 stereo frames.
        const std::size_t count = bytes / sizeof(float);
        const std::size_t offset = samples.size();
        // A hole (no data for a stretch the server skipped) keeps the sample count as silence.
        samples.resize(offset + count, 0.0f);
        if (data != nullptr) std::memcpy(samples.data() + offset, data, count * sizeof(float));
        pa_stream_drop(stream);
    }
    auto* recordStream = static_cast<PulseRecordStream*>(self);
    // Asks format() on each delivery, so the audio carries the final format once the server has
    // fixed it.
    if (!samples.empty()) recordStream->audio_(recordStream->format(), std::move(samples), arrivalTime);
}

// Fires on every state change; the handler queries isReady and hasEnded itself.
void PulseRecordStream::onState(pa_stream*, void* self) { static_cast<PulseRecordStream*>(self)->stateChanged_(); }

}  // namespace varnelo
