#pragma once

#include "VarneloApp/capture/CaptureBuffer.hpp"
#include "VarneloApp/capture/SampleClock.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace varnelo {

// Mixes the record streams of one track (an application may play through several streams
// at once) into one continuous sequence of buffers on one sample clock. Each member stream
// keeps its own sample clock; its buffers are placed on the track's frame grid by host time
// and added up. Output waits for members that lag behind, but never longer than
// `skewLimit` seconds, so a member that has gone quiet holds nothing up. When every member
// has been silent for longer than the gap tolerance, the track's timeline jumps instead of
// filling the gap with silence: a gap stays a gap.
//
// All members share the track's format. Not thread-safe: it lives on the capture queue.
class TrackMixer {
public:
    using Output = std::function<void(CaptureBuffer)>;
    static constexpr double defaultSkewLimit = 0.3;

    TrackMixer(AudioFormat format, Output output, double skewLimit = defaultSkewLimit,
               double gapTolerance = SampleClock::defaultGapTolerance);

    // A member stream is about to deliver: output waits for its first buffer (up to the skew
    // limit), so the beginning of its sound is not cut off.
    void join(std::uint64_t member);
    // One buffer of interleaved frames from `member`, whose last frame arrived at `arrivalTime`.
    // A member that did not join joins now.
    void add(std::uint64_t member, const std::vector<float>& samples, double arrivalTime);
    // The member's stream has ended; nothing waits for it any more.
    void remove(std::uint64_t member);
    // Hands out everything buffered, for instance when the track stops.
    void flush();

    const AudioFormat& format() const { return format_; }

private:
    struct Member {
        SampleClock clock;
        std::int64_t end = -1;  // track frame after its last frame; -1 before its first buffer
    };

    Member& member(std::uint64_t id);
    std::int64_t bufferedEnd() const;
    void emitReady();
    void emit(std::int64_t frames);

    AudioFormat format_;
    Output output_;
    std::int64_t skewFrames_;
    std::int64_t gapFrames_;
    double gapTolerance_;
    std::optional<double> origin_;  // host time of track frame 0
    std::int64_t emitted_ = 0;      // track frame of the first buffered frame
    std::vector<float> mix_;        // buffered interleaved frames from `emitted_` on
    std::map<std::uint64_t, Member> members_;
};

}  // namespace varnelo
