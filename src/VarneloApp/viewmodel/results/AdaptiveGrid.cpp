/*
 * Places children in an adaptive column grid. `columns` decides how many columns fit, and
 * `columnWidth` shares the width among them after the gaps. `layout` walks the children in order,
 * starting a new row every `count` children, and stacks rows by their tallest child.
 */
#include "VarneloApp/viewmodel/results/AdaptiveGrid.hpp"

#include <algorithm>
#include <cmath>

namespace varnelo {

int AdaptiveGrid::columns(double width) const {
    // Adding one spacing to the width accounts for n columns needing only n−1 gaps. With width
    // 500, minimum 150 and spacing 10: (500+10)/(150+10) = 3.19, which floors to 3.
    const double fitting = std::floor((std::max(width, 1.0) + columnSpacing_) / (minimumColumnWidth_ + columnSpacing_));
    return std::max(static_cast<int>(fitting), 1);
}

double AdaptiveGrid::columnWidth(double width) const {
    const int count = columns(width);
    // Continuing the example: (500 − 10·2)/3 = 160 per column.
    return (std::max(width, 1.0) - columnSpacing_ * (count - 1)) / count;
}

BadgeFlow::Result AdaptiveGrid::layout(double width, const std::vector<BadgeFlow::Child>& children) const {
    const int count = columns(width);
    const double column = columnWidth(width);
    BadgeFlow::Result result{{std::max(width, 1.0), 0}, {}};
    double rowTop = 0, rowHeight = 0;
    for (std::size_t index = 0; index < children.size(); ++index) {
        // The column comes from the index modulo the count: with 3 columns, index 4 lands in place
        // 1 of the second row.
        const int place = static_cast<int>(index % static_cast<std::size_t>(count));
        // A new row starts at each multiple of `count` except the first child. It begins below the
        // previous row's tallest child plus the row spacing.
        if (place == 0 && index > 0) {
            rowTop += rowHeight + rowSpacing_;
            rowHeight = 0;
        }
        // Children narrower than the column keep their ideal width; wider ones are capped and
        // asked for their height at the capped width.
        const double childWidth = std::min(children[index].ideal.width, column);
        const double childHeight = children[index].sizeFor(childWidth).height;
        result.frames.push_back({place * (column + columnSpacing_), rowTop, childWidth, childHeight});
        rowHeight = std::max(rowHeight, childHeight);
    }
    // No row spacing follows the last row, and an empty grid is 0 high.
    result.size.height = children.empty() ? 0 : rowTop + rowHeight;
    return result;
}

}  // namespace varnelo
