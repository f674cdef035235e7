/*
 * Draws the recording panel entirely from a `RecordingControls::State`: render() stores the state,
 * then asks the `RecordingControls` functions for the title, chunk text, meter symbols and levels,
 * and which rows and buttons show and may be used. Those answers are written into widgets built
 * once in the constructor. Clicks leave as the class's signals, with retry and stop both sending
 * stopRequested. The pause, mute and stop icons are images in the scheme's colours, repainted from
 * the stored state when the pause or mute symbol changes or the palette does.
 */
#include "VarneloApp/ui/newmeeting/RecordingControlsView.hpp"

#include "VarneloApp/ui/parts/AppButtonStyle.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/parts/SymbolImage.hpp"
#include "VarneloApp/ui/newmeeting/TrackMeter.hpp"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnelo {
namespace {

using TextStyle = MeetingTheme::TextStyle;
using Icon = RecordingControls::Icon;

// The return after the switch covers values outside the enum, which fall back to the microphone.
Symbol symbolOf(Icon icon) {
    switch (icon) {
        case Icon::mic: return Symbol::mic;
        case Icon::micSlash: return Symbol::micSlash;
        case Icon::speaker: return Symbol::speaker;
        case Icon::play: return Symbol::play;
        case Icon::pause: return Symbol::pause;
        case Icon::stop: return Symbol::stop;
    }
    return Symbol::mic;
}

QString text(const std::string& value) { return QString::fromStdString(value); }

}  // namespace

// The 8-point state dot: red while recording or preparing, grey while paused.
class RecordingControlsView::Dot : public QWidget {
public:
    explicit Dot(QWidget* parent) : QWidget(parent) { setFixedSize(8, 8); }
    void setGrey(bool grey) {
        grey_ = grey;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The colour is looked up at each paint, so a scheme change shows at the next repaint
        // without further work.
        painter.setBrush(MeetingTheme::colour(grey_ ? MeetingTheme::Colour::secondary : MeetingTheme::Colour::red, this));
        painter.drawEllipse(QRectF(rect()));
    }

private:
    bool grey_ = false;
};

RecordingControlsView::RecordingControlsView(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    column->addWidget(makeStatusRow());
    auto* meters = new QHBoxLayout;
    meters->setSpacing(28);
    // Both meters start empty, at level 0 with every flag off, until render() passes the real
    // state.
    microphone_ = new TrackMeter(QStringLiteral("Mikrofon"), Symbol::mic, 0, 0, false, false, this);
    meeting_ = new TrackMeter(QStringLiteral("Meeting-Ton"), Symbol::speaker, 0, 0, false, false, this);
    meters->addWidget(microphone_, 1);
    meters->addWidget(meeting_, 1);
    column->addLayout(meters);
    column->addWidget(makePreparingRow());
    column->addWidget(makeControlRow());
    // A default state is drawn at once, so the widgets are consistent before the owner's first
    // render().
    render(shown_);
}

QWidget* RecordingControlsView::makeStatusRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    dot_ = new Dot(row);
    title_ = MeetingTheme::label({}, TextStyle::headline, row);
    chunks_ = MeetingTheme::label({}, TextStyle::caption, row);
    MeetingTheme::makeSecondary(chunks_);
    layout->addWidget(dot_);
    layout->addWidget(title_);
    layout->addStretch(1);
    layout->addWidget(chunks_);
    return row;
}

QWidget* RecordingControlsView::makePreparingRow() {
    preparing_ = new QWidget(this);
    auto* layout = new QHBoxLayout(preparing_);
    layout->setContentsMargins(0, 0, 0, 0);
    status_ = MeetingTheme::label({}, TextStyle::caption, preparing_);
    MeetingTheme::makeSecondary(status_);
    status_->setWordWrap(true);
    // The cancel button sends its own signal; which start is cancelled is decided by whoever
    // listens.
    cancelStart_ = new QPushButton(QString::fromUtf8(RecordingControls::cancelStartTitle), preparing_);
    cancelStart_->setFlat(true);
    layout->addWidget(status_, 1);
    layout->addWidget(cancelStart_);
    connect(cancelStart_, &QPushButton::clicked, this, &RecordingControlsView::cancelStartRequested);
    return preparing_;
}

QWidget* RecordingControlsView::makeControlRow() {
    controls_ = new QWidget(this);
    auto* layout = new QHBoxLayout(controls_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Retry sends the same signal as stop, because it repeats a stop that failed.
    retry_ = new QPushButton(QString::fromUtf8(RecordingControls::retryTitle), controls_);
    pause_ = new QPushButton(controls_);
    mute_ = new QPushButton(controls_);
    const RecordingControls::Button stop = RecordingControls::stopButton();
    stop_ = new QPushButton(text(stop.title), controls_);
    AppButtonStyle::apply(stop_, AppButtonStyle::Look::prominent);
    progress_ = new QProgressBar(controls_);
    // A range of 0 to 0 makes a busy indicator; it is shown while the row cannot be used.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedSize(48, 6);
    progress_->setAccessibleName(QStringLiteral("Wird ausgeführt"));
    layout->addWidget(retry_);
    layout->addWidget(pause_);
    layout->addWidget(mute_);
    layout->addStretch(1);
    layout->addWidget(stop_);
    layout->addWidget(progress_);
    connect(retry_, &QPushButton::clicked, this, &RecordingControlsView::stopRequested);
    connect(pause_, &QPushButton::clicked, this, &RecordingControlsView::pauseRequested);
    connect(mute_, &QPushButton::clicked, this, &RecordingControlsView::muteRequested);
    connect(stop_, &QPushButton::clicked, this, &RecordingControlsView::stopRequested);
    return controls_;
}

void RecordingControlsView::render(const RecordingControls::State& state) {
    shown_ = state;
    dot_->setGrey(RecordingControls::dotIsGrey(state));
    title_->setText(text(RecordingControls::title(state)));
    chunks_->setText(text(RecordingControls::chunkText(state)));
    // Both meters take the same steps, each from its own part of the state.
    for (const auto& [meter, shown] : {std::pair{microphone_, RecordingControls::microphoneMeter(state)},
                                       std::pair{meeting_, RecordingControls::meetingMeter(state)}}) {
        meter->setSymbol(symbolOf(shown.icon));
        meter->setState(shown.level, shown.saved, shown.muted, shown.off);
    }
    // The preparing row shows only when the state asks for it; its status text is always
    // refreshed.
    preparing_->setVisible(RecordingControls::showsPreparing(state));
    status_->setText(text(state.status));

    const RecordingControls::Row row = RecordingControls::row(state);
    // Retry shows only in the retryStop row, and pause, mute and stop only in the recording row.
    retry_->setVisible(row == RecordingControls::Row::retryStop);
    for (QPushButton* button : {pause_, mute_, stop_}) button->setVisible(row == RecordingControls::Row::recording);
    const RecordingControls::Button pause = RecordingControls::pauseButton(state);
    const RecordingControls::Button mute = RecordingControls::muteButton(state);
    pause_->setText(text(pause.title));
    mute_->setText(text(mute.title));
    mute_->setEnabled(mute.enabled);
    controls_->setEnabled(RecordingControls::rowEnabled(state));
    // The row also stays visible while it cannot be used. For example, with Row::nothing and the
    // row not enabled, every button is hidden and the row shows only the busy bar.
    controls_->setVisible(row != RecordingControls::Row::nothing || !RecordingControls::rowEnabled(state));
    progress_->setVisible(!RecordingControls::rowEnabled(state));
    // Levels arrive many times a second; the symbols are drawn only when they change.
    if (paintedIcons_ != std::pair{pause.icon, mute.icon}) paintIcons();
}

// The buttons' symbols in the text colour of the scheme shown now.
void RecordingControlsView::paintIcons() {
    const QColor label = MeetingTheme::colour(MeetingTheme::Colour::label, this);
    // The icons come from `shown_`, not from an argument, so a palette change can repaint them
    // without a new state; the first render() paints them because `paintedIcons_` starts empty.
    paintedIcons_ = {RecordingControls::pauseButton(shown_).icon, RecordingControls::muteButton(shown_).icon};
    pause_->setIcon(SymbolImage::icon(symbolOf(paintedIcons_->first), label));
    mute_->setIcon(SymbolImage::icon(symbolOf(paintedIcons_->second), label));
    // Stop uses the canvas colour while pause and mute use the label colour.
    stop_->setIcon(SymbolImage::icon(Symbol::stop, MeetingTheme::colour(MeetingTheme::Colour::canvas, this)));
}

void RecordingControlsView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // `stop_` is null until the control row exists; paintIcons() touches all three buttons, so a
    // palette change before then is skipped.
    if (event->type() == QEvent::PaletteChange && stop_ != nullptr) paintIcons();
}

}  // namespace varnelo
