#pragma once

#include <chrono>
#include <cstdint>

namespace varnelo {

// Keeps byte reports of a multi-gigabyte transfer from flooding the user interface: a piece
// of data is reported when more than `interval` has passed since the last report, and the
// piece that completes the file always is.
class ProgressThrottle {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds defaultInterval{150};

    explicit ProgressThrottle(Clock::duration interval = defaultInterval) : interval_(interval) {}

    // Whether the piece that arrived at `now` is reported; remembers `now` when it is. The
    // first piece is always reported.
    bool shouldReport(Clock::time_point now, bool completesFile);

private:
    Clock::duration interval_;
    bool reported_ = false;
    Clock::time_point lastReport_;
};

}  // namespace varnelo
