#include "VarneloApp/viewmodel/results/AdaptiveGrid.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace varnelo {
namespace {

using Frame = BadgeFlow::Frame;

// A child as wide as `ideal` that needs two lines (40 high) below 100 and one (20) from there.
BadgeFlow::Child child(double ideal) {
    return {{ideal, 20}, [](double width) { return BadgeFlow::Size{width, width < 100 ? 40.0 : 20.0}; }};
}

TEST(AdaptiveGrid, AsManyColumnsAsFitAtTheirMinimumShareTheWidth) {
    const AdaptiveGrid grid(150, 8, 8);
    struct Case {
        double width;
        int columns;
        double columnWidth;
    };
    for (const Case& expected : {Case{100, 1, 100}, Case{0, 1, 1}, Case{307, 1, 307}, Case{308, 2, 150},
                                 Case{465, 2, 228.5}, Case{466, 3, 150}, Case{1000, 6, 160}}) {
        SCOPED_TRACE(expected.width);
        EXPECT_EQ(grid.columns(expected.width), expected.columns);
        EXPECT_DOUBLE_EQ(grid.columnWidth(expected.width), expected.columnWidth);
    }
}

TEST(AdaptiveGrid, ChildrenFillTheRowsInOrderAtTheLeadingEdgeOfTheirCellsAndNeverPassTheirColumn) {
    const AdaptiveGrid grid(150, 8, 8);
    // Three columns of 160: a short name keeps its width, a long one is held to its column.
    const BadgeFlow::Result result = grid.layout(496, {child(90), child(400), child(160), child(120), child(60)});
    EXPECT_EQ(result.frames, (std::vector<Frame>{{0, 0, 90, 40}, {168, 0, 160, 20}, {336, 0, 160, 20},
                                                  {0, 48, 120, 20}, {168, 48, 60, 40}}));
    EXPECT_EQ(result.size.width, 496);
    EXPECT_EQ(result.size.height, 88);
    EXPECT_EQ(grid.layout(496, {}).size.height, 0);
}

}  // namespace
}  // namespace varnelo
