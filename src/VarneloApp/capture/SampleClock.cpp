#include "VarneloApp/capture/SampleClock.hpp"

namespace varnelo {

SampleClock::SampleClock(double sampleRate, double gapTolerance)
    : sampleRate_(sampleRate), gapTolerance_(gapTolerance) {}

double SampleClock::place(std::size_t frames, double arrivalTime) {
    const double arrivedStart = arrivalTime - static_cast<double>(frames) / sampleRate_;
    const auto counted = [&] { return *anchor_ + static_cast<double>(framesSinceAnchor_) / sampleRate_; };
    if (!anchor_ || arrivedStart - counted() > gapTolerance_) {
        anchor_ = arrivedStart;
        framesSinceAnchor_ = 0;
    }
    const double start = counted();
    framesSinceAnchor_ += frames;
    return start;
}

}  // namespace varnelo
