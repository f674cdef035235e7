/*
 * Draws a speaker's name as a capsule. The badge paints a fully rounded wash of the speaker colour
 * behind a row that holds a small dot of that colour and the name label. The dot keeps no colour
 * of its own and asks the badge for its preset on every paint. So setSpeaker only stores the
 * preset, replaces the text and accessible name, and calls update.
 */
#include "VarneloApp/ui/results/TranscriptSpeakerBadge.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/parts/SpeakerColour.hpp"
#include "VarneloApp/ui/parts/WrappedTextLabel.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>

namespace varnelo {
namespace {

constexpr int dotSize = 8;

// The dot, centred beside the name however many lines the name takes.
class SpeakerDot final : public QWidget {
public:
    // The dot holds a reference to the badge that creates it as its child, so the badge always
    // outlives it.
    SpeakerDot(const TranscriptSpeakerBadge& badge, QWidget* parent) : QWidget(parent), badge_(badge) {
        setFixedSize(dotSize, dotSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(SpeakerColour::of(badge_.preset()));
        painter.drawEllipse(QRectF(rect()));
    }

private:
    const TranscriptSpeakerBadge& badge_;
};

}  // namespace

TranscriptSpeakerBadge::TranscriptSpeakerBadge(const QString& name, SpeakerColorPreset preset, QWidget* parent)
    : QWidget(parent), preset_(preset) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(11, 7, 11, 7);
    layout->setSpacing(7);
    layout->addWidget(new SpeakerDot(*this, this), 0, Qt::AlignVCenter);
    name_ = new WrappedTextLabel(name, 2, this);
    name_->setFont(MeetingTheme::font(MeetingTheme::TextStyle::body, QApplication::font(), QFont::Medium));
    layout->addWidget(name_, 1, Qt::AlignVCenter);
    setAccessibleName(name);
}

QString TranscriptSpeakerBadge::name() const {
    return name_->text();
}

void TranscriptSpeakerBadge::setSpeaker(const QString& name, SpeakerColorPreset preset) {
    preset_ = preset;
    name_->setText(name);
    setAccessibleName(name);
    // This repaints the wash; the dot lies inside the badge, so it is redrawn in the new colour
    // along with it.
    update();
}

QColor TranscriptSpeakerBadge::background() const {
    QColor wash = SpeakerColour::of(preset_);
    // The scheme is read from the palette on each call, so after a scheme switch the next paint
    // uses 0.2 for dark or 0.12 for light.
    wash.setAlphaF(MeetingTheme::schemeOf(palette()) == ColorScheme::dark ? 0.2f : 0.12f);
    return wash;
}

void TranscriptSpeakerBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background());
    // Half the height rounds the ends into semicircles: a badge 30 pixels high gets a radius of
    // 15.
    const qreal radius = height() / 2.0;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

}  // namespace varnelo
