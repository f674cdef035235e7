/*
 * Frames one content widget, centred vertically inside `padding` on every side, with a rounded
 * rectangle filled in the panel colour and outlined one pixel wide in the line colour.
 */
#include "VarneloApp/ui/QuietPanel.hpp"

#include "VarneloApp/ui/MeetingTheme.hpp"

#include <QPainter>
#include <QVBoxLayout>

namespace varnelo {

QuietPanel::QuietPanel(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(content, 0, Qt::AlignVCenter);
    // An expanding width lets the panel fill its row; its height follows the content.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void QuietPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline lies inside the panel: inset by half its width.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(MeetingTheme::colour(MeetingTheme::Colour::line, this), 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(MeetingTheme::colour(MeetingTheme::Colour::panel, this));
    painter.drawRoundedRect(shape, cornerRadius, cornerRadius);
}

}  // namespace varnelo
