/*
 * Shows one meter as a heading row, with a symbol as tall as the caption's line and the meter's
 * title, above an `AudioLevelBar`. A copy of the last meter is kept so that setMeter() can tell a
 * new level, which only moves the bar, from a new title, which needs a new bar.
 */
#include "VarneloApp/ui/newmeeting/PreviewMeterView.hpp"

#include "VarneloApp/ui/parts/AudioLevelBar.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/parts/SymbolView.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace varnelo {

PreviewMeterView::PreviewMeterView(Symbol symbol, const PreviewMeter& meter, QWidget* parent)
    : QWidget(parent), meter_(meter) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(10);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    title_ = MeetingTheme::label(QString::fromStdString(meter.title), MeetingTheme::TextStyle::caption, this, QFont::Medium);
    MeetingTheme::makeSecondary(title_);
    // The symbol's size is the title font's line height, so it lines up with the caption text.
    auto* symbolView = new SymbolView(symbol, QFontMetrics(title_->font()).height(), this);
    symbolView->setColour(MeetingTheme::Colour::secondary);
    heading->addWidget(symbolView);
    heading->addWidget(title_, 1);
    column_->addLayout(heading);
    bar_ = new AudioLevelBar(QString::fromStdString(meter.title), meter.level, false, this);
    column_->addWidget(bar_);
}

void PreviewMeterView::setMeter(const PreviewMeter& meter) {
    if (meter.title != meter_.title) {
        // The bar's title is fixed at its making: a new title is a new bar.
        title_->setText(QString::fromStdString(meter.title));
        auto* bar = new AudioLevelBar(QString::fromStdString(meter.title), meter.level, false, this);
        // replaceWidget returns the layout item that held the old bar, which is deleted here; the
        // old bar itself is not deleted by the layout and goes on the next line.
        delete column_->replaceWidget(bar_, bar);
        delete bar_;
        bar_ = bar;
    } else {
        bar_->setLevel(meter.level, false);
    }
    // The copy is updated after the comparison, so the next call compares against this meter.
    meter_ = meter;
}

}  // namespace varnelo
