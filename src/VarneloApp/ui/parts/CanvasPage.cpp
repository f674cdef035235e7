#include "VarneloApp/ui/parts/CanvasPage.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace varnelo {

QVBoxLayout* CanvasPage::install(QScrollArea& area, int width, QMargins margins) {
    area.setFrameShape(QFrame::NoFrame);
    area.setWidgetResizable(true);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The page is no stop of the Tab key (it has no name of its own): Tab goes from control to
    // control on it, and the page scrolls to the one that takes the focus.
    area.setFocusPolicy(Qt::NoFocus);
    auto* page = new CanvasPage;
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(margins);
    auto* content = new QWidget(page);
    content->setMaximumWidth(width);
    centring->addStretch(0);
    centring->addWidget(content, 1);
    centring->addStretch(0);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(28);
    area.setWidget(page);
    return column;
}

void CanvasPage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), MeetingTheme::colour(MeetingTheme::Colour::canvas, this));
}

}  // namespace varnelo
