/*
 * Paints a clickable colour choice: a rounded field of the preset colour at 25 % alpha with the
 * colour's name elided below it. When selected it adds an outline and a centred check mark, and a
 * focus ring surrounds the field. setSelected only stores the flag, updates the screen reader
 * description and repaints. sizeHint and paintEvent share the inset, field height and gap
 * constants, so changing one changes both layout and drawing.
 */
#include "VarneloApp/ui/settings/ColorSwatch.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/parts/SpeakerColour.hpp"
#include "VarneloApp/ui/parts/SymbolImage.hpp"

#include <QApplication>
#include <QPainter>

namespace varnelo {
namespace {

constexpr int inset = 6;
constexpr int fieldHeight = 32;
constexpr int gap = 6;

QString nameOf(SpeakerColorPreset preset) {
    const std::string_view name = displayName(preset);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

ColorSwatch::ColorSwatch(SpeakerColorPreset preset, QWidget* parent) : QAbstractButton(parent), preset_(preset) {
    setFont(MeetingTheme::font(MeetingTheme::TextStyle::callout, QApplication::font()));
    setText(nameOf(preset));
    setAccessibleName(QStringLiteral("Meine Farbe: %1").arg(nameOf(preset)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // This runs once so the accessible description says "not selected" from the start.
    setSelected(false);
}

void ColorSwatch::setSelected(bool selected) {
    selected_ = selected;
    setAccessibleDescription(selected ? QStringLiteral("Ausgewählt") : QStringLiteral("Nicht ausgewählt"));
    update();
}

QSize ColorSwatch::sizeHint() const {
    const QFontMetrics metrics(font());
    // For example, a 40-pixel name with a 16-pixel font height gives 52 wide by 12 + 32 + 6 + 16 =
    // 66 high.
    return {metrics.horizontalAdvance(text()) + 2 * inset, 2 * inset + fieldHeight + gap + metrics.height()};
}

QSize ColorSwatch::minimumSizeHint() const {
    // Only the height is fixed; the width may shrink to 10 because paintEvent elides the name to
    // fit.
    return {10, sizeHint().height()};
}

void ColorSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole = QRectF(rect());
    if (selected_) {
        painter.setPen(QPen(MeetingTheme::primary(this, 0.5), 1.0));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset keeps the 1-pixel outline on whole pixels inside the widget instead
        // of half clipped at its edge.
        painter.drawRoundedRect(whole.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
    const QRectF field(inset, inset, width() - 2 * inset, fieldHeight);
    QColor fill = SpeakerColour::of(preset_);
    fill.setAlphaF(0.25f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(field, 8, 8);
    if (selected_) {
        // The check mark is sized by the application font's height, not by the swatch's own font.
        const int mark = QFontMetrics(QApplication::font()).height();
        const QPixmap check = SymbolImage::pixmap(Symbol::checkmark, mark, MeetingTheme::colour(MeetingTheme::Colour::label, this),
                                                  devicePixelRatioF());
        painter.drawPixmap(QPointF(field.center().x() - mark / 2.0, field.center().y() - mark / 2.0), check);
    }
    if (hasFocus()) {
        painter.setPen(QPen(MeetingTheme::colour(MeetingTheme::Colour::accent, this), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The focus ring sits one pixel outside the field, inside the inset margin.
        painter.drawRoundedRect(field.adjusted(-1, -1, 1, 1), 8, 8);
    }
    painter.setPen(MeetingTheme::colour(MeetingTheme::Colour::label, this));
    const QRectF label(inset, inset + fieldHeight + gap, width() - 2 * inset, height() - (2 * inset + fieldHeight + gap));
    painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop,
                     QFontMetrics(font()).elidedText(text(), Qt::ElideRight, static_cast<int>(label.width())));
}

}  // namespace varnelo
