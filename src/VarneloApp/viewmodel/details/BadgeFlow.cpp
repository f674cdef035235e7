/*
 * Places children in wrapping rows. layout walks the children once, keeping a pen position and the
 * current row's height, and sizeThatFits runs that same pass only for its size.
 */
#include "VarneloApp/viewmodel/details/BadgeFlow.hpp"

#include <algorithm>

namespace varnelo {

BadgeFlow::Result BadgeFlow::layout(double width, const std::vector<Child>& children) const {
    const double rowWidth = std::max(width, 1.0);
    double x = 0;
    double y = 0;
    double rowHeight = 0;
    Result result;
    result.frames.reserve(children.size());
    for (const Child& child : children) {
        // A child is offered its ideal width capped at the row width, so a badge wider than the
        // row is measured at the row width.
        const Size size = child.sizeFor(std::min(rowWidth, child.ideal.width));
        if (x > 0 && x + size.width > rowWidth) {
            y += rowHeight + spacing_;
            x = 0;
            rowHeight = 0;
        }
        result.frames.push_back({x, y, size.width, size.height});
        x += size.width + spacing_;
        rowHeight = std::max(rowHeight, size.height);
    }
    result.size = {rowWidth, y + rowHeight};
    return result;
}

BadgeFlow::Size BadgeFlow::sizeThatFits(std::optional<double> proposedWidth, const std::vector<Child>& children) const {
    // With no proposed width the pass runs at 580, so the reported width is then 580.
    return layout(proposedWidth.value_or(unproposedWidth), children).size;
}

}  // namespace varnelo
