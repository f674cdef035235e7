/*
 * Places each member's buffers on a shared track frame grid by host time, sums them into a pending
 * interleaved buffer, and hands out leading stretches of it through output_. add turns the time
 * from SampleClock::place into a frame offset from origin_, which is the first placed time. It
 * jumps the grid over long gaps, drops frames that come too late and adds the rest. emitReady then
 * releases frames up to the slowest member's end, but never lets the buffered end run more than
 * skewFrames_ ahead. emitted_ and mix_ together cover the unsent span from emitted_ to
 * bufferedEnd().
 */
#include "VarneloApp/capture/TrackMixer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace varnelo {

TrackMixer::TrackMixer(AudioFormat format, Output output, double skewLimit, double gapTolerance)
    : format_(format),
      output_(std::move(output)),
      skewFrames_(std::llround(skewLimit * format.sampleRate)),
      gapFrames_(std::llround(gapTolerance * format.sampleRate)),
      gapTolerance_(gapTolerance) {}

std::int64_t TrackMixer::bufferedEnd() const {
    return emitted_ + static_cast<std::int64_t>(mix_.size() / format_.channels);
}

TrackMixer::Member& TrackMixer::member(std::uint64_t id) {
    // try_emplace leaves an existing member untouched, so a repeated join or an add after join
    // keeps its clock and its end.
    return members_.try_emplace(id, Member{SampleClock(format_.sampleRate, gapTolerance_)}).first->second;
}

void TrackMixer::join(std::uint64_t id) { member(id); }

void TrackMixer::add(std::uint64_t memberID, const std::vector<float>& samples, double arrivalTime) {
    const std::size_t channels = format_.channels;
    // Integer division ignores a trailing partial frame.
    const auto frames = static_cast<std::int64_t>(samples.size() / channels);
    Member& member = this->member(memberID);
    const double hostTime = member.clock.place(static_cast<std::size_t>(frames), arrivalTime);
    if (!origin_) origin_ = hostTime;

    // Example: with origin 10.0, a host time of 10.5 and 48000 Hz, the buffer starts at frame
    // 24000.
    std::int64_t start = std::llround((hostTime - *origin_) * format_.sampleRate);
    // A member's own buffers are contiguous; rounding must not open or close a one-frame seam.
    if (member.end >= 0 && std::abs(start - member.end) <= 1) start = member.end;
    member.end = start + frames;

    // Example: with gapFrames_ 9600 and 1000 frames buffered from frame 0, a start of 20000 first
    // hands out those 1000 frames and then moves emitted_ to 20000.
    if (start > bufferedEnd() + gapFrames_) {
        // Every member was silent for a while: close what is buffered and jump.
        emit(bufferedEnd() - emitted_);
        emitted_ = start;
    }
    // Frames before `emitted_` arrived after their time was handed out; they are dropped.
    const std::int64_t skipped = std::clamp<std::int64_t>(emitted_ - start, 0, frames);
    const std::int64_t first = start + skipped;
    // The tail grows with zeros only when this member reaches past everything buffered. A buffer
    // that came entirely too late has its end at or before emitted_ and adds nothing.
    if (member.end > bufferedEnd()) mix_.resize(static_cast<std::size_t>(member.end - emitted_) * channels, 0.0f);
    float* target = mix_.data() + static_cast<std::size_t>(first - emitted_) * channels;
    const float* source = samples.data() + static_cast<std::size_t>(skipped) * channels;
    const std::size_t count = static_cast<std::size_t>(frames - skipped) * channels;
    // Overlapping members are summed, not averaged.
    for (std::size_t i = 0; i < count; ++i) target[i] += source[i];
    emitReady();
}

void TrackMixer::remove(std::uint64_t member) {
    members_.erase(member);
    // The removed member may have been the one holding output back.
    emitReady();
}

void TrackMixer::flush() { emit(bufferedEnd() - emitted_); }

void TrackMixer::emitReady() {
    // A member that has joined but not delivered yet holds everything back.
    std::int64_t slowest = std::numeric_limits<std::int64_t>::max();
    // A member without a buffer (end -1) counts as emitted_, which holds everything back. With no
    // members, slowest stays at the maximum and everything buffered becomes ready.
    for (const auto& entry : members_) slowest = std::min(slowest, std::max(entry.second.end, emitted_));
    // Example: bufferedEnd 20000, skewFrames_ 14400 and slowest 3000 give ready = min(20000,
    // max(3000, 5600)) = 5600.
    const std::int64_t ready = std::min(bufferedEnd(), std::max(slowest, bufferedEnd() - skewFrames_));
    if (ready > emitted_) emit(ready - emitted_);
}

void TrackMixer::emit(std::int64_t frames) {
    // With nothing buffered, nothing is emitted. Any emit of a positive count follows an add, so
    // origin_ is set by then.
    if (frames <= 0) return;
    const auto count = static_cast<std::size_t>(frames) * format_.channels;
    CaptureBuffer buffer{format_, std::vector<float>(mix_.begin(), mix_.begin() + static_cast<std::ptrdiff_t>(count)),
                         *origin_ + static_cast<double>(emitted_) / format_.sampleRate};
    mix_.erase(mix_.begin(), mix_.begin() + static_cast<std::ptrdiff_t>(count));
    emitted_ += frames;
    output_(std::move(buffer));
}

}  // namespace varnelo
