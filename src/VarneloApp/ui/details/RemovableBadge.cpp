/*
 * Builds a badge from an optional symbol, a text label of up to two lines and a private cross
 * button whose click is forwarded as `removeRequested`. The badge paints its own rounded fill, and
 * the cross paints its own glyph and focus ring instead of tool-button chrome. Both look up their
 * colours at paint time.
 */
#include "VarneloApp/ui/details/RemovableBadge.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/parts/PanelPainter.hpp"
#include "VarneloApp/ui/parts/SymbolImage.hpp"
#include "VarneloApp/ui/parts/SymbolView.hpp"
#include "VarneloApp/ui/parts/WrappedTextLabel.hpp"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QTextDocument>
#include <QToolButton>

namespace varnelo {
namespace {

// The glyph is 10 pixels; the button is 16, leaving 3 pixels around it for the focus ring.
constexpr int crossSize = 10;

// The cross without button chrome, in the secondary colour of whichever scheme is current.
class RemoveCross final : public QToolButton {
public:
    explicit RemoveCross(QWidget* parent) : QToolButton(parent) {
        setAutoRaise(true);
        setCursor(Qt::PointingHandCursor);
        // Reachable with Tab, but a mouse click does not move focus to it.
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(crossSize + 6, crossSize + 6);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Looked up on every paint, so the colour follows a change of scheme without rebuilding
        // the badge.
        const QColor colour = MeetingTheme::colour(MeetingTheme::Colour::secondary, this);
        const QPixmap cross = SymbolImage::pixmap(Symbol::xmark, crossSize, colour, devicePixelRatioF());
        if (isDown()) painter.setOpacity(0.6);
        painter.drawPixmap((width() - crossSize) / 2, (height() - crossSize) / 2, cross);
        if (hasFocus()) {
            painter.setPen(QPen(MeetingTheme::colour(MeetingTheme::Colour::accent, this), 1.5));
            // The ring is inset by one pixel so the 1.5 pen is not clipped at the button's edge.
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
        }
    }
};

}  // namespace

RemovableBadge::RemovableBadge(const QString& text, std::optional<Symbol> symbol, const QString& removeLabel,
                               QWidget* parent)
    : QWidget(parent) {
    const QFont callout = MeetingTheme::font(MeetingTheme::TextStyle::callout, QApplication::font());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 7, 10, 7);
    layout->setSpacing(8);
    if (symbol) {
        // The symbol is as tall as one line of the callout font, so it matches the text beside it.
        auto* icon = new SymbolView(*symbol, QFontMetrics(callout).height(), this);
        icon->setColour(MeetingTheme::Colour::secondary);
        layout->addWidget(icon, 0, Qt::AlignVCenter);
    }
    text_ = new WrappedTextLabel(text, 2, this);
    text_->setFont(callout);
    // Stretch 1 lets the text take the spare width, keeping the symbol at the leading edge and the
    // cross at the trailing edge.
    layout->addWidget(text_, 1, Qt::AlignVCenter);
    remove_ = new RemoveCross(this);
    remove_->setAccessibleName(removeLabel);
    // Tooltips read markup; the name in it is shown as it is.
    remove_->setToolTip(Qt::convertFromPlainText(removeLabel));
    layout->addWidget(remove_, 0, Qt::AlignVCenter);
    connect(remove_, &QToolButton::clicked, this, &RemovableBadge::removeRequested);
}

QString RemovableBadge::text() const {
    return text_->text();
}

void RemovableBadge::paintEvent(QPaintEvent*) {
    // The light fill with the theme's notice radius, drawn behind the children.
    PanelPainter::paint(*this, MeetingTheme::primary(this, 0.06), MeetingTheme::noticeRadius);
}

}  // namespace varnelo
