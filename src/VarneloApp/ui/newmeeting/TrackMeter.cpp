/*
 * Shows one recorded track as a heading of symbol and title, with a level bar and a caption below
 * it. The constructor builds the widgets and then goes through `setState`, like every later
 * update, so the first state is drawn the same way as later ones. `caption` is static, so its text
 * can be computed without a widget.
 */
#include "VarneloApp/ui/newmeeting/TrackMeter.hpp"

#include "VarneloApp/ui/parts/AudioLevelBar.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/parts/SymbolView.hpp"
#include "VarneloApp/support/DurationText.hpp"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace varnelo {

TrackMeter::TrackMeter(const QString& title, Symbol symbol, double level, double saved, bool muted, bool disabled,
                       QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    const QFont callout = MeetingTheme::font(MeetingTheme::TextStyle::callout, QApplication::font(), QFont::Medium);
    // The symbol is as tall as one line of the callout font, so it matches the title beside it.
    const int symbolSize = QFontMetrics(callout).height();
    symbol_ = new SymbolView(symbol, symbolSize, this);
    heading->addWidget(symbol_);
    heading->addWidget(MeetingTheme::label(title, MeetingTheme::TextStyle::callout, this, QFont::Medium));
    heading->addStretch(1);
    // The bar starts empty; the real level arrives through `setState` at the end of the
    // constructor.
    bar_ = new AudioLevelBar(title, 0, false, this);
    caption_ = MeetingTheme::label({}, MeetingTheme::TextStyle::caption, this);
    MeetingTheme::makeSecondary(caption_);
    layout->addLayout(heading);
    layout->addWidget(bar_);
    layout->addWidget(caption_);
    setState(level, saved, muted, disabled);
}

void TrackMeter::setState(double level, double saved, bool muted, bool disabled) {
    // An off track shows no level and the muted colour; a muted track keeps its level but draws it
    // in the muted colour.
    bar_->setLevel(disabled ? 0 : level, disabled || muted);
    caption_->setText(caption(saved, muted, disabled));
}

void TrackMeter::setSymbol(Symbol symbol) { symbol_->setSymbol(symbol); }

QString TrackMeter::caption(double saved, bool muted, bool disabled) {
    // Off takes precedence over muted: with both set, the caption is "Aus".
    if (disabled) return QStringLiteral("Aus");
    if (muted) return QStringLiteral("Im Recorder stumm");
    return QStringLiteral("Gesichert bis ") + QString::fromStdString(durationText(saved));
}

}  // namespace varnelo
