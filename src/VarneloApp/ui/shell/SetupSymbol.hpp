#pragma once

#include <QColor>
#include <QWidget>

namespace varnelo {

// The small line symbols of the model set-up: a circle with a downward arrow or a check mark,
// a filled circle with a check mark, or an empty circle; drawn, so they look the same with
// every icon theme.
class SetupSymbol : public QWidget {
    Q_OBJECT

public:
    enum class Shape { arrowDownCircle, checkmarkCircle, checkmarkCircleFill, circle };

    SetupSymbol(Shape shape, int size, QWidget* parent = nullptr);

    void setShape(Shape shape, const QColor& colour);
    Shape shape() const { return shape_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape shape_;
    QColor colour_;
    int size_;
};

}  // namespace varnelo
