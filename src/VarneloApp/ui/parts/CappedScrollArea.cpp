/*
 * Sizes a frameless scroll area to its content's height, up to `cap_`, and watches the content for
 * layout changes so that the size follows the content.
 */
#include "VarneloApp/ui/parts/CappedScrollArea.hpp"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace varnelo {

CappedScrollArea::CappedScrollArea(QWidget* content, int cap, QWidget* parent) : QScrollArea(parent), cap_(cap) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(content);
    content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    content->installEventFilter(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CappedScrollArea::sizeHint() const {
    const int content = widget() ? widget()->sizeHint().height() : 0;
    // For example, with a cap of 200, content of 120 gives 120, and content of 300 gives 200 with
    // the rest scrolled.
    return {QScrollArea::sizeHint().width(), std::min(cap_, content + 2 * frameWidth())};
}

QSize CappedScrollArea::minimumSizeHint() const { return {QScrollArea::minimumSizeHint().width(), sizeHint().height()}; }

bool CappedScrollArea::eventFilter(QObject* watched, QEvent* event) {
    // A layout request on the content means its size hint may have changed; `updateGeometry` makes
    // the parent layout ask again.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

}  // namespace varnelo
