#pragma once

#include <QMargins>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace varnelo {

// The scrolling page of a screen in the detail column: one column of sections, at most a given
// width and centred, on the canvas colour. It scrolls vertically only, and to the control
// that has the focus.
class CanvasPage : public QWidget {
    Q_OBJECT

public:
    // Puts a new page into `area` and gives the layout of its column (28 between sections),
    // whose widget is the parent for the sections.
    static QVBoxLayout* install(QScrollArea& area, int width, QMargins margins);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    using QWidget::QWidget;
};

}  // namespace varnelo
