/*
 * Puts one content widget in a padded vertical layout and paints an outlined panel behind it,
 * reading the panel and line colours from the theme at each paint.
 */
#include "VarneloApp/ui/parts/QuietPanel.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/parts/PanelPainter.hpp"

#include <QVBoxLayout>

namespace varnelo {

QuietPanel::QuietPanel(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(content, 0, Qt::AlignVCenter);
    // Expanding across, so the panel takes all the width offered; its height is the content's
    // preferred height plus 40 of padding.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void QuietPanel::paintEvent(QPaintEvent*) {
    PanelPainter::paintOutlined(*this, MeetingTheme::colour(MeetingTheme::Colour::panel, this),
                                MeetingTheme::colour(MeetingTheme::Colour::line, this), MeetingTheme::panelRadius);
}

}  // namespace varnelo
