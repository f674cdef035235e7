#pragma once

#include "VarneloApp/viewmodel/results/AdaptiveGrid.hpp"

#include <QLayout>
#include <QList>

namespace varnelo {

// Items in the columns of an AdaptiveGrid: as many columns as fit the width at their minimum,
// items in reading order, each at the leading edge of its cell. Its height follows its width,
// so the layouts around it make room for every row.
class AdaptiveGridLayout final : public QLayout {
    Q_OBJECT

public:
    AdaptiveGridLayout(QWidget* parent, AdaptiveGrid grid);
    ~AdaptiveGridLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    // The grid takes all the width it is given.
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // The shown items with what they need; their frames come in the same order.
    std::vector<BadgeFlow::Child> children() const;
    QList<QLayoutItem*> shownItems() const;
    int widest() const;

    AdaptiveGrid grid_;
    QList<QLayoutItem*> items_;
};

}  // namespace varnelo
