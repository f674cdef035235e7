#pragma once

#include "speechlib/SpeakerInterval.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace varnelo::speech {

// The diarization of one track. Calls come one at a time (the C handle serializes them) and
// never after finish() except for the interval queries.
class DiarizationStream {
public:
    virtual ~DiarizationStream() = default;

    // Samples are 16 kHz and within [-1, 1].
    virtual void push(std::span<const float> samples) = 0;
    virtual void finish() = 0;
    // The intervals found so far, in the order they are reported.
    virtual const std::vector<SpeakerInterval>& intervals() const = 0;
    // How many intervals the stream claims to have; the length of intervals() unless scripted.
    virtual std::int64_t reportedCount() const { return static_cast<std::int64_t>(intervals().size()); }
};

}  // namespace varnelo::speech
