#include "VarneloApp/processing/ByteCountText.hpp"
#include "VarneloApp/processing/ProgressThrottle.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace varnelo {
namespace {

TEST(ByteCountText, ReadsLikeFileSizesInGerman) {
    const std::vector<std::pair<std::int64_t, std::string>> cases{
        {0, "0 Byte"},
        {999, "999 Byte"},
        {1000, "1 KB"},
        {1499, "1 KB"},
        {999'499, "999 KB"},
        // Rounding that reaches the next unit shows the next unit.
        {999'999, "1 MB"},
        {107'012'128, "107 MB"},
        {742'090'464, "742,1 MB"},
        {100'300'011, "100,3 MB"},
        {2'497'280'256, "2,5 GB"},
        {3'346'382'848, "3,35 GB"},
        {1'000'000'000'000, "1 TB"},
    };
    for (const auto& [bytes, expected] : cases) EXPECT_EQ(byteCountText(bytes), expected) << bytes;
}

TEST(ProgressThrottle, ReportsTheFirstPieceThenAtMostEveryIntervalAndAlwaysTheLast) {
    using std::chrono::milliseconds;
    ProgressThrottle throttle;
    const auto start = ProgressThrottle::Clock::time_point(std::chrono::hours(1));
    // Pieces 50 ms apart: the first, then whenever more than 150 ms have passed since the last
    // report (exactly 150 ms is not enough), and the piece that completes the file.
    const std::vector<std::pair<int, bool>> pieces{{0, false},   {50, false},  {100, false}, {150, false}, {200, false},
                                                   {250, false}, {300, false}, {350, false}, {360, true}};
    std::vector<int> reported;
    for (const auto& [at, last] : pieces) {
        if (throttle.shouldReport(start + milliseconds(at), last)) reported.push_back(at);
    }
    EXPECT_EQ(reported, (std::vector<int>{0, 200, 360}));
}

}  // namespace
}  // namespace varnelo
