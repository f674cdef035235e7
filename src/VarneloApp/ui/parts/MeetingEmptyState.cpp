/*
 * Builds the empty state once: equal stretches above and below centre the symbol, headline and
 * wrapped description vertically, each centred across. The description takes the secondary colour
 * through its foreground role, so it follows scheme switches without rebuilding.
 */
#include "VarneloApp/ui/parts/MeetingEmptyState.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/parts/SymbolView.hpp"

#include <QLabel>
#include <QVBoxLayout>

namespace varnelo {

MeetingEmptyState::MeetingEmptyState(const QString& title, Symbol symbol, const QString& description, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(12);
    auto* image = new SymbolView(symbol, 36, this);
    image->setColour(MeetingTheme::Colour::secondary);
    auto* headline = MeetingTheme::label(title, MeetingTheme::TextStyle::title2, this, QFont::DemiBold);
    headline->setAlignment(Qt::AlignHCenter);
    auto* text = MeetingTheme::label(description, MeetingTheme::TextStyle::body, this);
    MeetingTheme::makeSecondary(text);
    text->setAlignment(Qt::AlignHCenter);
    text->setWordWrap(true);
    layout->addStretch(1);
    layout->addWidget(image, 0, Qt::AlignHCenter);
    layout->addWidget(headline);
    layout->addWidget(text);
    layout->addStretch(1);
    // Under the Maximum policy the content's hint caps the height, while this minimum of 220 still
    // holds when that hint is smaller.
    setMinimumHeight(lowestHeight);
    // As high as its content (at least the minimum), never stretched by a taller pane.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

}  // namespace varnelo
