#include "VarneloApp/capture/SampleClock.hpp"

#include <gtest/gtest.h>

#include <random>

namespace varnelo {
namespace {

constexpr double rate = 48000;
constexpr std::size_t frames = 960;  // 20 ms
constexpr double length = frames / rate;

TEST(SampleClock, BurstyArrivalsGiveContiguousTimesFromTheFirstBuffer) {
    SampleClock clock(rate);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> lateness(0.0, 0.15);
    const double firstArrival = 1000.0;
    EXPECT_DOUBLE_EQ(clock.place(frames, firstArrival), firstArrival - length);
    for (int k = 1; k < 3000; ++k) {
        // Delivered late by anything up to 150 ms, sometimes several buffers at once.
        const double arrival = firstArrival + k * length + lateness(random);
        ASSERT_NEAR(clock.place(frames, arrival), firstArrival - length + k * length, 1e-9) << "buffer " << k;
    }
}

TEST(SampleClock, OnlyARealGapMovesTheAnchorAndNeverBackwards) {
    struct Case {
        const char* name;
        double secondArrivalOffset;  // after the first buffer's arrival
        double expectedStart;        // of the second buffer, relative to the first buffer's start
    };
    const Case cases[] = {
        {"on time", length, length},
        {"late but within tolerance", length + 0.19, length},
        {"a real gap of two seconds", length + 2.0, 2.0 + length},
        {"early: the device clock runs fast", length - 0.05, length},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleClock clock(rate);
        const double firstStart = clock.place(frames, 500.0);
        EXPECT_NEAR(clock.place(frames, 500.0 + c.secondArrivalOffset) - firstStart, c.expectedStart, 1e-9);
    }
}

}  // namespace
}  // namespace varnelo
