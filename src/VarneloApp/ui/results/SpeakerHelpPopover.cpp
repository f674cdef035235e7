/*
 * Builds a popup frame that holds the wrapped help text, places it under an anchor widget and
 * emits `closed` each time it is hidden.
 */
#include "VarneloApp/ui/results/SpeakerHelpPopover.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"

#include <QLabel>
#include <QVBoxLayout>

namespace varnelo {

SpeakerHelpPopover::SpeakerHelpPopover(QWidget* parent) : QFrame(parent, Qt::Popup) {
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    auto* label = MeetingTheme::label(QString::fromUtf8(text), MeetingTheme::TextStyle::body, this);
    QFont font = label->font();
    // Scales the body font by 14/13, so a 13 pt body becomes 14 pt.
    font.setPointSizeF(font.pointSizeF() * 14.0 / 13.0);
    label->setFont(font);
    label->setWordWrap(true);
    // 340 minus the 20 + 20 side margins, so the popover comes out 340 wide.
    label->setFixedWidth(340 - 40);
    layout->addWidget(label);
}

void SpeakerHelpPopover::showBelow(const QWidget* anchor) {
    // Sized before it is moved so that it is shown at the size of the wrapped label.
    adjustSize();
    move(anchor->mapToGlobal(QPoint(0, anchor->height() + 4)));
    show();
}

void SpeakerHelpPopover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    Q_EMIT closed();
}

}  // namespace varnelo
