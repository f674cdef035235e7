#pragma once

#include "MeetingCore/AudioInputSelection.hpp"
#include "MeetingCore/AudioSource.hpp"
#include "MeetingCore/PCMChunkAccumulator.hpp"
#include "MeetingCore/RecordingClock.hpp"
#include "VarneloApp/capture/CaptureBuffer.hpp"
#include "VarneloApp/capture/CaptureEvent.hpp"
#include "VarneloApp/capture/PCMConverter.hpp"
#include "VarneloApp/support/Executor.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>

namespace varnelo {

// Everything that happens to a capture's audio once the sound server has handed it over, and
// the steps that shape each track into spans: the checks that drop buffers, the time base,
// conversion to 16 kHz mono, chunking into durable chunks, levels, the watchdog, the begin
// and seal steps, pause and mute. It never throws out of a buffer or a tick: every failure
// there becomes one `failed` event and stops the intake until the next begin step.
//
// Lives on the capture queue: every member runs there, including the owner's event callback.
// Times are host seconds of the queue's clock; recording times are seconds since `origin`.
// A span is a stretch of one track between the begin step (or a resume or unmute) and the
// next pause, mute or seal; closing it drains the converter and ends the chunk writer's span,
// so the next span starts a new chunk without a gap check against the old one.
class CaptureSamplePath : public std::enable_shared_from_this<CaptureSamplePath> {
public:
    using EventHandler = std::function<void(const CaptureEvent&)>;
    using ClockWriter = std::function<void(const RecordingClock&)>;
    // A track without a writer is converted and metered but not stored.
    using Writers = std::map<AudioSource, std::unique_ptr<PCMChunkAccumulator>>;

    // A buffer may start this much before recording time 0; it is placed at 0.
    static constexpr double originTolerance = 0.05;
    // A buffer's time must lie closer than this to the host clock.
    static constexpr double largestClockDistance = 10.0;
    static constexpr double levelGain = 4.0;
    // At most one level event per track in this time.
    static constexpr double levelInterval = 0.1;
    static constexpr std::chrono::milliseconds watchdogPeriod{250};
    // A track without buffers for longer than this gets level 0.
    static constexpr double levelDecay = 0.5;
    // Buffered samples that started this long ago are committed although the chunk is not full.
    static constexpr double forcedFlushAge = 10.0;
    static constexpr double missingMicrophoneAfter = 8.0;

    static constexpr const char* timeBaseMismatch = "Audio-Zeitbasis stimmt nicht mit der Aufnahmezeit überein.";
    static constexpr const char* streamInterrupted = "Audioquelle wurde unterbrochen: ";
    static constexpr const char* microphoneSilent =
        "Seit mehr als 8 Sekunden keine Mikrofon-Audiodaten. Gerät und Berechtigungen prüfen.";

    // `queue` is the capture queue; its clock is the host clock of buffers and ticks.
    CaptureSamplePath(Executor& queue, Writers writers, ClockWriter saveClock, EventHandler onEvent);
    CaptureSamplePath(const CaptureSamplePath&) = delete;
    CaptureSamplePath& operator=(const CaptureSamplePath&) = delete;

    // One buffer of `source` whose first frame sounded at host time `hostTimestamp`.
    void consume(const CaptureBuffer& buffer, AudioSource source, double hostTimestamp);

    // Opens a capture of the selection's tracks at recording time 0 = now, writing the
    // recording clock first. When that write fails, it throws and nothing is taken in.
    void begin(const AudioInputSelection& selection);
    // Ticks every 0.25 s until the seal step: decays levels, commits old partial chunks and
    // warns once about a microphone that delivers nothing.
    void startWatchdog();
    // Stops the intake and closes both tracks' spans, committing their buffered audio. Both
    // are closed even when the first fails; the first failure is thrown.
    void seal();

    // Pausing closes both spans (the first failure is thrown and nothing changes); while
    // paused every buffer is dropped. Asking for the state it has changes nothing.
    void setPaused(bool paused);
    // Muting closes the microphone span (a failure is thrown and nothing changes); while
    // muted microphone buffers are dropped. Meeting audio is never muted.
    void setMuted(bool muted);

    // The meeting track's streams stopped with `reason`: always reported.
    void streamStopped(const std::string& reason);
    // The microphone failed with `reason`: reported only if the capture was still taking audio.
    void microphoneFailed(const std::string& reason);
    // A start gave up after its begin step: nothing more is taken in, nothing is reported.
    void stopAccepting() { accepting_ = false; }

    // Host time of recording time 0, set by the begin step.
    double origin() const { return origin_; }

private:
    double hostNow() const;
    void emit(const CaptureEvent& event) const { onEvent_(event); }
    void fail(const std::string& text);
    PCMChunkAccumulator* writer(AudioSource source) const;
    void take(const CaptureBuffer& buffer, AudioSource source, double hostTimestamp, double now);
    void meter(AudioSource source, std::span<const std::int16_t> samples, double now);
    void finishSpan(AudioSource source);
    void scheduleTick(std::uint64_t generation, Executor::Clock::time_point due);
    void tick();
    void resetMicrophoneSilence();

    Executor& queue_;
    ClockWriter saveClock_;
    EventHandler onEvent_;
    std::map<AudioSource, PCMConverter> converters_;
    Writers writers_;
    std::map<AudioSource, double> nextOutputTime_;
    std::map<AudioSource, double> lastMeterTime_;
    std::map<AudioSource, double> lastBufferTime_;
    bool warnedMissingMicrophone_ = false;
    // The running watchdog's number; a tick of another number does nothing.
    std::uint64_t watchdogGeneration_ = 0;
    double origin_ = 0;
    std::set<AudioSource> enabledSources_;
    bool accepting_ = false;
    bool paused_ = false;
    bool muted_ = false;
};

}  // namespace varnelo
