#include "VarneloApp/capture/CaptureSamplePath.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "VarneloApp/capture/HostTime.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

namespace varnelo {

namespace {

constexpr double sampleScale = 1.0 / 32768.0;
constexpr double samplesPerSecond = PCMConverter::outputSampleRate;

double levelOf(std::span<const std::int16_t> samples) {
    double sum = 0;
    for (const std::int16_t sample : samples) {
        const double value = sample * sampleScale;
        sum += value * value;
    }
    const double mean = sum / static_cast<double>(samples.size());
    return std::min(std::sqrt(mean) * CaptureSamplePath::levelGain, 1.0);
}

}  // namespace

CaptureSamplePath::CaptureSamplePath(Executor& queue, Writers writers, ClockWriter saveClock, EventHandler onEvent)
    : queue_(queue), saveClock_(std::move(saveClock)), onEvent_(std::move(onEvent)), writers_(std::move(writers)) {
    for (const AudioSource source : allCases<AudioSource>()) converters_.try_emplace(source);
}

double CaptureSamplePath::hostNow() const { return hostSeconds(queue_.now()); }

PCMChunkAccumulator* CaptureSamplePath::writer(AudioSource source) const {
    const auto found = writers_.find(source);
    return found == writers_.end() ? nullptr : found->second.get();
}

void CaptureSamplePath::fail(const std::string& text) {
    accepting_ = false;
    emit(CaptureEvent::failed(text));
}

void CaptureSamplePath::consume(const CaptureBuffer& buffer, AudioSource source, double hostTimestamp) {
    // The order of the checks matters: a paused capture drops microphone buffers before it
    // looks at mute, and no dropped buffer counts as a sign of life.
    if (!accepting_ || !enabledSources_.contains(source) || paused_) return;
    if (!buffer.format.isKnown()) return;
    if (source == AudioSource::microphone && muted_) return;
    const double now = hostNow();
    lastBufferTime_[source] = now;
    try {
        take(buffer, source, hostTimestamp, now);
    } catch (...) {
        fail(describeError(std::current_exception()));
    }
}

void CaptureSamplePath::take(const CaptureBuffer& buffer, AudioSource source, double hostTimestamp, double now) {
    const double relative = hostTimestamp - origin_;
    if (!std::isfinite(relative) || relative < -originTolerance ||
        !(std::abs(hostTimestamp - now) < largestClockDistance)) {
        throw MeetingError::invalidData(timeBaseMismatch);
    }
    const std::vector<std::int16_t> samples = converters_.at(source).convert(buffer);
    if (samples.empty()) return;
    // The converter may hold frames back and release them with a later buffer; they are
    // stamped with that buffer's start, and what it still holds at the end of a span is laid
    // after the last samples.
    const double start = std::max(relative, 0.0);
    // Noted before the append and never moved back: when an append fails after taking part of
    // the samples (a full chunk that could not be committed), the rest is lost, and the
    // converter's tail that the seal step lays after them must not overlap the chunk the seal
    // commits again (overlapping chunks cannot be transcribed). A refused buffer takes nothing
    // and leaves the time where the accepted audio ended.
    double& next = nextOutputTime_[source];
    next = std::max(next, start + static_cast<double>(samples.size()) / samplesPerSecond);
    if (PCMChunkAccumulator* chunks = writer(source)) chunks->append(samples, start);
    meter(source, samples, now);
}

void CaptureSamplePath::meter(AudioSource source, std::span<const std::int16_t> samples, double now) {
    const auto last = lastMeterTime_.find(source);
    if (now - (last == lastMeterTime_.end() ? 0.0 : last->second) <= levelInterval) return;
    emit(CaptureEvent::level(source, levelOf(samples)));
    lastMeterTime_[source] = now;
}

void CaptureSamplePath::begin(const AudioInputSelection& selection) {
    origin_ = hostNow();
    if (saveClock_) saveClock_(RecordingClock::startingNow());
    const std::vector<AudioSource> sources = selection.sources();
    enabledSources_ = std::set<AudioSource>(sources.begin(), sources.end());
    accepting_ = true;
    paused_ = false;
    muted_ = false;
    lastBufferTime_.clear();
    for (const AudioSource source : sources) lastBufferTime_[source] = origin_;
}

void CaptureSamplePath::startWatchdog() {
    scheduleTick(++watchdogGeneration_, queue_.now() + watchdogPeriod);
}

void CaptureSamplePath::scheduleTick(std::uint64_t generation, Executor::Clock::time_point due) {
    // A repeating timer: each tick books the next one on a fixed schedule, and the seal step
    // (or the path going away) ends the chain by changing the number.
    queue_.postAfter(due - queue_.now(), [weak = weak_from_this(), generation, due] {
        const auto self = weak.lock();
        if (!self || self->watchdogGeneration_ != generation) return;
        self->tick();
        self->scheduleTick(generation, std::max(due + watchdogPeriod, self->queue_.now()));
    });
}

void CaptureSamplePath::tick() {
    if (!accepting_ || paused_) return;
    const double now = hostNow();
    const auto silentFor = [&](AudioSource source) {
        const auto last = lastBufferTime_.find(source);
        return last == lastBufferTime_.end() ? 0.0 : now - last->second;
    };
    for (const AudioSource source : allCases<AudioSource>()) {
        if (silentFor(source) > levelDecay) emit(CaptureEvent::level(source, 0));
        PCMChunkAccumulator* chunks = writer(source);
        const auto bufferedStart = chunks ? chunks->bufferedStartSeconds() : std::nullopt;
        if (bufferedStart && (now - origin_) - *bufferedStart >= forcedFlushAge) {
            try {
                chunks->flush();
            } catch (...) {
                fail(describeError(std::current_exception()));
                return;
            }
        }
    }
    if (enabledSources_.contains(AudioSource::microphone) && !muted_ &&
        silentFor(AudioSource::microphone) > missingMicrophoneAfter && !warnedMissingMicrophone_) {
        warnedMissingMicrophone_ = true;
        emit(CaptureEvent::warning(microphoneSilent));
    }
}

void CaptureSamplePath::finishSpan(AudioSource source) {
    const std::vector<std::int16_t> tail = converters_.at(source).drain();
    PCMChunkAccumulator* chunks = writer(source);
    const auto next = nextOutputTime_.find(source);
    if (!tail.empty() && next != nextOutputTime_.end() && chunks) chunks->append(tail, next->second);
    if (chunks) chunks->endSpan();
    nextOutputTime_.erase(source);
    emit(CaptureEvent::level(source, 0));
}

void CaptureSamplePath::seal() {
    accepting_ = false;
    ++watchdogGeneration_;
    std::exception_ptr first;
    for (const AudioSource source : allCases<AudioSource>()) {
        try {
            finishSpan(source);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

void CaptureSamplePath::resetMicrophoneSilence() {
    lastBufferTime_[AudioSource::microphone] = hostNow();
    warnedMissingMicrophone_ = false;
}

void CaptureSamplePath::setPaused(bool paused) {
    if (paused == paused_) return;
    if (paused) {
        for (const AudioSource source : allCases<AudioSource>()) finishSpan(source);
    }
    paused_ = paused;
    resetMicrophoneSilence();
}

void CaptureSamplePath::setMuted(bool muted) {
    if (muted && !muted_) finishSpan(AudioSource::microphone);
    muted_ = muted;
    resetMicrophoneSilence();
}

void CaptureSamplePath::streamStopped(const std::string& reason) { fail(streamInterrupted + reason); }

void CaptureSamplePath::microphoneFailed(const std::string& reason) {
    if (accepting_) fail(reason);
}

}  // namespace varnelo
