#pragma once

#include "VarneloApp/viewmodel/details/BadgeFlow.hpp"

#include <QLayout>
#include <QList>

namespace varnelo {

// The wrapping rows of the participant badges and the vocabulary chips (BadgeFlow): items side
// by side in reading order, a new row where the next one would pass the width. Its height
// follows its width, so the layouts around it make room for every row.
class ParticipantBadgeLayout final : public QLayout {
    Q_OBJECT

public:
    explicit ParticipantBadgeLayout(QWidget* parent = nullptr, double spacing = 8);
    ~ParticipantBadgeLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Measured without a proposed width.
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

    // Rows for the width inside the margins; frames relative to the layout's top-leading corner.
    BadgeFlow::Result arrange(int width) const;

private:
    std::vector<BadgeFlow::Child> children() const;

    BadgeFlow flow_;
    QList<QLayoutItem*> items_;
};

}  // namespace varnelo
