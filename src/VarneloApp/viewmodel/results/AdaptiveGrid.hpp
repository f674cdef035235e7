#pragma once

#include "VarneloApp/viewmodel/details/BadgeFlow.hpp"

#include <vector>

namespace varnelo {

// A grid of columns that adapt to the width: as many columns as fit at their minimum width,
// sharing the width evenly; children fill the columns row by row in reading order, each at the
// leading edge of its cell and at most as wide as its column, each row as high as its tallest
// child. Nothing is cached: every pass places all children anew.
class AdaptiveGrid {
public:
    AdaptiveGrid(double minimumColumnWidth, double columnSpacing, double rowSpacing)
        : minimumColumnWidth_(minimumColumnWidth), columnSpacing_(columnSpacing), rowSpacing_(rowSpacing) {}

    // At least one column, also where the width holds less than one column's minimum.
    int columns(double width) const;
    double columnWidth(double width) const;
    // The frames for `width` (below 1 counts as 1), relative to the grid's top-leading corner;
    // the size is the full width by the height of all rows.
    BadgeFlow::Result layout(double width, const std::vector<BadgeFlow::Child>& children) const;

private:
    double minimumColumnWidth_;
    double columnSpacing_;
    double rowSpacing_;
};

}  // namespace varnelo
