/*
 * Turns (frames, arrival) pairs into start times by counting frames from an anchor. The anchor is
 * reset only after arrivals stay later than the count by more than gapTolerance for settleTime.
 */
#include "VarneloApp/capture/SampleClock.hpp"

namespace varnelo {

SampleClock::SampleClock(double sampleRate, double gapTolerance, double settleTime)
    : sampleRate_(sampleRate), gapTolerance_(gapTolerance), settleTime_(settleTime) {}

double SampleClock::place(std::size_t frames, double arrivalTime) {
    // At 48000 Hz, 960 frames arriving at 10.02 start at 10.0. If the next 960 arrive at 10.04,
    // the difference from the count is 0, so they are placed at 10.02. If after a pause they
    // arrive at 11.02, they are still placed at 10.04, and the anchor moves once arrivals reach
    // 11.27.
    const double arrivedStart = arrivalTime - static_cast<double>(frames) / sampleRate_;
    const auto counted = [&] { return *anchor_ + static_cast<double>(framesSinceAnchor_) / sampleRate_; };
    if (!anchor_) {
        anchor_ = arrivedStart;
    } else if (arrivedStart - counted() <= gapTolerance_) {
        lateSince_.reset();
    } else if (!lateSince_) {
        lateSince_ = arrivalTime;
    } else if (arrivalTime - *lateSince_ >= settleTime_) {
        anchor_ = arrivedStart;
        framesSinceAnchor_ = 0;
        lateSince_.reset();
    }
    const double start = counted();
    framesSinceAnchor_ += frames;
    return start;
}

}  // namespace varnelo
