#pragma once

#include "VarneloApp/viewmodel/results/StatusPresentation.hpp"

#include <QWidget>

class QTimer;

namespace varnelo {

// The capsule beside a results pane's title that says where processing stands: a symbol, or a
// turning activity indicator, and a few words, in one colour on a 12 % wash of it. Screen
// readers read it as its words.
class ProcessingBadge : public QWidget {
    Q_OBJECT

public:
    explicit ProcessingBadge(QWidget* parent = nullptr);

    void setPresentation(const StatusPresentation& presentation);
    const StatusPresentation& presentation() const { return presentation_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor colour() const;
    QFont titleFont() const;
    void followSpinning();

    StatusPresentation presentation_;
    QTimer* spin_;
    int angle_ = 0;
};

}  // namespace varnelo
