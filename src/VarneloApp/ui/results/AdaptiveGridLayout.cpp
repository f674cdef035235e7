/*
 * Places this layout's items with an AdaptiveGrid. Each shown item becomes a child that carries
 * its ideal size and a function giving its height at a given width. The grid turns those children
 * into frames, and setGeometry copies each frame back onto the item at the same index. Items Qt
 * reports as empty are skipped everywhere, so frame i always belongs to the i-th shown item.
 * heightForWidth, sizeHint and setGeometry each run the grid from scratch and ask every item for
 * its hints again, since nothing is cached.
 */
#include "VarneloApp/ui/results/AdaptiveGridLayout.hpp"

#include <algorithm>
#include <cmath>

namespace varnelo {
namespace {

// Rounds up, so a grid height of 40.2 becomes 41 and the last pixel row is never cut off.
int rounded(double length) { return static_cast<int>(std::ceil(length)); }

}  // namespace

AdaptiveGridLayout::AdaptiveGridLayout(QWidget* parent, AdaptiveGrid grid) : QLayout(parent), grid_(grid) {
    // Margins start at zero, but every method still subtracts or adds whatever margins are set.
    setContentsMargins(0, 0, 0, 0);
}

AdaptiveGridLayout::~AdaptiveGridLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void AdaptiveGridLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* AdaptiveGridLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* AdaptiveGridLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QList<QLayoutItem*> AdaptiveGridLayout::shownItems() const {
    QList<QLayoutItem*> shown;
    for (QLayoutItem* item : items_) {
        // Empty items, such as hidden widgets, get no cell, so they take no room in the grid.
        if (!item->isEmpty()) shown.append(item);
    }
    return shown;
}

std::vector<BadgeFlow::Child> AdaptiveGridLayout::children() const {
    std::vector<BadgeFlow::Child> children;
    for (const QLayoutItem* item : shownItems()) {
        const QSize ideal = item->sizeHint();
        children.push_back({{static_cast<double>(ideal.width()), static_cast<double>(ideal.height())},
                            [item](double width) -> BadgeFlow::Size {
                                // The width is floored but never goes below the item's minimum
                                // width. For example, width 119.6 with a minimum of 130 asks
                                // heightForWidth(130), while the reported width stays 119.6.
                                const int fitted = std::max(static_cast<int>(std::floor(width)), item->minimumSize().width());
                                // Items without height-for-width keep their hinted height at every
                                // width.
                                return {width, static_cast<double>(item->hasHeightForWidth() ? item->heightForWidth(fitted)
                                                                                             : item->sizeHint().height())};
                            }});
    }
    return children;
}

int AdaptiveGridLayout::widest() const {
    int width = 0;
    for (const QLayoutItem* item : shownItems()) width = std::max(width, item->sizeHint().width());
    return width;
}

int AdaptiveGridLayout::heightForWidth(int width) const {
    // Margins are removed before the grid sees the width and added back onto the height it
    // returns.
    const int inner = width - contentsMargins().left() - contentsMargins().right();
    return rounded(grid_.layout(inner, children()).size.height) + contentsMargins().top() + contentsMargins().bottom();
}

QSize AdaptiveGridLayout::sizeHint() const {
    // One column as wide as the widest item: the width around it decides how many fit.
    const int width = std::max(widest(), 1);
    return QSize(width, rounded(grid_.layout(width, children()).size.height)).grownBy(contentsMargins());
}

QSize AdaptiveGridLayout::minimumSize() const {
    // One column, as narrow as the items allow.
    int width = 0;
    for (const QLayoutItem* item : shownItems()) width = std::max(width, item->minimumSize().width());
    // The height is 0 because heightForWidth decides the real height once the width is known.
    return QSize(width, 0).grownBy(contentsMargins());
}

void AdaptiveGridLayout::setGeometry(const QRect& rect) {
    // The base class records the rectangle before the items are placed inside it.
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const BadgeFlow::Result result = grid_.layout(inner.width(), children());
    const QList<QLayoutItem*> shown = shownItems();
    for (qsizetype index = 0; index < shown.size(); ++index) {
        // Relies on the grid returning one frame per child, in the order that children() built
        // them.
        const BadgeFlow::Frame& frame = result.frames[static_cast<std::size_t>(index)];
        // x is rounded to the nearest pixel, y and height are rounded up, and width is floored.
        // For example, x 10.5 and width 99.7 become 11 and 99, so an item never grows past its
        // frame.
        shown[index]->setGeometry(QRect(inner.x() + static_cast<int>(std::round(frame.x)), inner.y() + rounded(frame.y),
                                        static_cast<int>(std::floor(frame.width)), rounded(frame.height)));
    }
}

}  // namespace varnelo
