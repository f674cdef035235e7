/*
 * Draws a StatusPresentation as a capsule: a tinted rounded background, a symbol or a turning arc,
 * and the title. setPresentation ignores a presentation equal to the current one. Otherwise it
 * updates the accessible name, the timer, the geometry and the paint. The timer fires every 80 ms
 * only while the presentation spins and the badge is visible, and each tick moves the arc 30
 * degrees.
 */
#include "VarneloApp/ui/results/ProcessingBadge.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/parts/SymbolImage.hpp"

#include <QPainter>
#include <QTimer>

namespace varnelo {
namespace {

constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 6;
constexpr int spacing = 6;

// The badge's symbol names in the app's own symbol set.
Symbol symbolNamed(const std::string& name) {
    if (name == "clock") return Symbol::clock;
    if (name == "record.circle") return Symbol::record;
    if (name == "arrow.triangle.2.circlepath") return Symbol::arrowClockwise;
    if (name == "checkmark.circle.fill") return Symbol::checkmark;
    if (name == "text.alignleft") return Symbol::textAlignleft;
    // Any name not listed above falls back to the exclamation mark.
    return Symbol::exclamationmark;
}

MeetingTheme::Colour themeColour(StatusPresentation::Colour colour) {
    switch (colour) {
        case StatusPresentation::Colour::secondary: return MeetingTheme::Colour::secondary;
        case StatusPresentation::Colour::orange: return MeetingTheme::Colour::orange;
        case StatusPresentation::Colour::red: return MeetingTheme::Colour::red;
        case StatusPresentation::Colour::green: return MeetingTheme::Colour::green;
    }
    // Reached only for a value outside the enum; it then falls back to secondary.
    return MeetingTheme::Colour::secondary;
}

}  // namespace

ProcessingBadge::ProcessingBadge(QWidget* parent) : QWidget(parent), spin_(new QTimer(this)) {
    spin_->setInterval(80);
    connect(spin_, &QTimer::timeout, this, [this] {
        // 30 degrees per 80 ms tick makes one full turn in 12 ticks, or 960 ms; the modulo keeps
        // the angle within 0–330.
        angle_ = (angle_ + 30) % 360;
        update();
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ProcessingBadge::setPresentation(const StatusPresentation& presentation) {
    // An equal presentation returns early, so no relayout or repaint happens.
    if (presentation == presentation_) return;
    presentation_ = presentation;
    setAccessibleName(QString::fromStdString(presentation.title));
    followSpinning();
    // The width follows the title, so the parent layout must ask for the size again.
    updateGeometry();
    update();
}

QColor ProcessingBadge::colour() const { return MeetingTheme::colour(themeColour(presentation_.colour), this); }

QFont ProcessingBadge::titleFont() const { return MeetingTheme::font(MeetingTheme::TextStyle::body, font(), QFont::Medium); }

QSize ProcessingBadge::sizeHint() const {
    const QFontMetrics metrics(titleFont());
    const int symbol = metrics.height();
    // For example, a line height of 17 and a title 80 wide give 10·2 + 17 + 6 + 80 = 123 by 17 +
    // 6·2 = 29.
    const int width = horizontalPadding * 2 + symbol + spacing +
                      metrics.horizontalAdvance(QString::fromStdString(presentation_.title));
    return {width, metrics.height() + verticalPadding * 2};
}

void ProcessingBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = colour();
    QColor wash = tint;
    wash.setAlphaF(0.12f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(wash);
    const QRectF capsule(rect());
    // A radius of half the height gives fully round ends.
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);

    const QFont title = titleFont();
    const QFontMetrics metrics(title);
    const int symbol = metrics.height();
    const QRect symbolRect(horizontalPadding, (height() - symbol) / 2, symbol, symbol);
    if (presentation_.spinning) {
        painter.setPen(QPen(tint, 1.8, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // Qt measures arc angles in sixteenths of a degree. The negated start moves clockwise as
        // angle_ grows, and the 270-degree span leaves a quarter-circle gap.
        painter.drawArc(QRectF(symbolRect).adjusted(2, 2, -2, -2), -angle_ * 16, 270 * 16);
    } else {
        painter.drawPixmap(symbolRect, SymbolImage::pixmap(symbolNamed(presentation_.icon), symbol, tint,
                                                           devicePixelRatioF()));
    }
    painter.setFont(title);
    painter.setPen(tint);
    // The text starts one spacing to the right of the symbol and runs to the badge's right edge.
    const QRect text(symbolRect.right() + 1 + spacing, 0, width() - symbolRect.right() - spacing, height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(presentation_.title));
}

void ProcessingBadge::showEvent(QShowEvent* event) {
    // Restarts the timer on showing again, since hideEvent stopped it.
    followSpinning();
    QWidget::showEvent(event);
}

void ProcessingBadge::hideEvent(QHideEvent* event) {
    spin_->stop();
    QWidget::hideEvent(event);
}

void ProcessingBadge::followSpinning() {
    // The indicator turns only while someone can see it.
    if (presentation_.spinning && isVisible()) {
        spin_->start();
    } else {
        spin_->stop();
    }
}

}  // namespace varnelo
