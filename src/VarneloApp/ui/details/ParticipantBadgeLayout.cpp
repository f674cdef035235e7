/*
 * Adapts the `BadgeFlow` wrapping algorithm to Qt's layout protocol. Each query (`heightForWidth`,
 * `sizeHint`, `setGeometry`) builds a fresh list of the visible items, each with its ideal size
 * and a measuring callback. It then asks `flow_` for rows and maps the resulting fractional frames
 * onto whole pixels inside the margins.
 */
#include "VarneloApp/ui/details/ParticipantBadgeLayout.hpp"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace varnelo {
namespace {

// What an item reports for a proposed width: at most its ideal width, at least its minimum,
// as high as it needs at that width.
BadgeFlow::Size sizeOf(const QLayoutItem* item, double proposedWidth) {
    // Floors the proposed width, then never goes below the item's minimum. Example: proposed 57.8
    // with a minimum of 60 gives 60; proposed 120.4 with a minimum of 40 gives 120.
    const int width = std::max(static_cast<int>(std::floor(proposedWidth)), item->minimumSize().width());
    // Wrapping items report their height at that width; others fall back to their hinted height.
    const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    return {static_cast<double>(width), static_cast<double>(height)};
}

int rounded(double length) {
    // Rounds up so a frame is never cut short: 23.2 becomes 24.
    return static_cast<int>(std::ceil(length));
}

}  // namespace

ParticipantBadgeLayout::ParticipantBadgeLayout(QWidget* parent, double spacing) : QLayout(parent), flow_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items; `takeAt` returns nullptr once the list is empty, which ends the loop.
ParticipantBadgeLayout::~ParticipantBadgeLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void ParticipantBadgeLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

QLayoutItem* ParticipantBadgeLayout::itemAt(int index) const {
    // Out-of-range indices give nullptr, as Qt's item loops expect when they walk past the end.
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* ParticipantBadgeLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

std::vector<BadgeFlow::Child> ParticipantBadgeLayout::children() const {
    std::vector<BadgeFlow::Child> children;
    for (const QLayoutItem* item : items_) {
        // Hidden items take no place in the flow. `setGeometry` skips them the same way, so the
        // frames line up.
        if (item->isEmpty()) continue;
        const QSize ideal = item->sizeHint();
        children.push_back({{static_cast<double>(ideal.width()), static_cast<double>(ideal.height())},
                            [item](double proposedWidth) { return sizeOf(item, proposedWidth); }});
    }
    return children;
}

BadgeFlow::Result ParticipantBadgeLayout::arrange(int width) const {
    // Only the horizontal margins are taken from the width the flow may fill.
    return flow_.layout(width - contentsMargins().left() - contentsMargins().right(), children());
}

int ParticipantBadgeLayout::heightForWidth(int width) const {
    return rounded(arrange(width).size.height) + contentsMargins().top() + contentsMargins().bottom();
}

QSize ParticipantBadgeLayout::sizeHint() const {
    // With no width offered, the flow measures its items without a width limit.
    const BadgeFlow::Size size = flow_.sizeThatFits(std::nullopt, children());
    return QSize(rounded(size.width), rounded(size.height)).grownBy(contentsMargins());
}

QSize ParticipantBadgeLayout::minimumSize() const {
    // Every item may get a row of its own, at its own minimum width.
    int width = 0;
    for (const QLayoutItem* item : items_) width = std::max(width, item->minimumSize().width());
    return QSize(width, 0).grownBy(contentsMargins());
}

void ParticipantBadgeLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const BadgeFlow::Result result = flow_.layout(inner.width(), children());
    std::size_t index = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        // `index` counts only non-empty items, matching the order and filter of `children()`, so
        // each frame belongs to the item being placed.
        const BadgeFlow::Frame& frame = result.frames[index++];
        item->setGeometry(QRect(inner.x() + rounded(frame.x), inner.y() + rounded(frame.y), rounded(frame.width),
                                rounded(frame.height)));
    }
}

}  // namespace varnelo
