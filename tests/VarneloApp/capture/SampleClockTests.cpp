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

TEST(SampleClock, OnlyAStreamThatStaysLateMovesTheAnchorAndNeverBackwards) {
    // Fifty buffers arrive in time; then the stream is silent for `pause` seconds and goes on
    // in time. A stall of this process or of the server looks the same at first, but there
    // the held-back buffers (a backlog covering the pause) arrive all at once before it goes on.
    struct Case {
        const char* name;
        double pause;
        bool backlog;
        bool gap;  // the later buffers lie at their true times, after a gap of `pause`
    };
    const Case cases[] = {
        {"late within tolerance", 0.19, false, false},
        {"stall of half a second caught up", 0.5, true, false},
        {"stall of three seconds caught up", 3.0, true, false},
        {"real gap of two seconds", 2.0, false, true},
        {"real gap of 0.3 seconds", 0.3, false, true},
        {"early arrivals: the device clock runs fast", -0.05, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleClock clock(rate);
        const double first = clock.place(frames, 500.0 + length);
        double previousEnd = first + length;
        std::size_t jumps = 0;
        const auto place = [&](double arrival) {
            const double start = clock.place(frames, arrival);
            EXPECT_GE(start, previousEnd - 1e-9) << "buffers never overlap";
            if (start > previousEnd + 1e-9) ++jumps;
            previousEnd = start + length;
            return start;
        };
        for (int k = 1; k < 50; ++k) place(500.0 + (k + 1) * length);
        int k = 50;
        if (c.backlog) {
            for (; k < 50 + static_cast<int>(c.pause / length); ++k) place(500.0 + 50 * length + c.pause);
        }
        double last = 0;
        for (const int end = k + 100; k < end; ++k) {
            last = place(500.0 + (k + 1) * length + (c.backlog ? 0.0 : c.pause));
        }
        const double contiguous = first + (k - 1) * length;
        EXPECT_NEAR(last, contiguous + (c.gap ? c.pause : 0.0), 1e-9);
        EXPECT_EQ(jumps, c.gap ? 1u : 0u);
    }
}

}  // namespace
}  // namespace varnelo
