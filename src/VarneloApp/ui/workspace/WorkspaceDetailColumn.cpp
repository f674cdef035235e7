/*
 * Builds the workspace's detail column and keeps it in step with the Workspace. Three
 * subscriptions, to the selection, the rows and the recording, all lead into render(), which
 * refreshes the top bar and then lets showContent() decide whether the view below must be
 * replaced. The view is replaced only when the selected meeting's id changes, so a render caused
 * by anything else keeps the existing view and its state. The subscriptions live in subscriptions_
 * as long as the widget.
 */
#include "VarneloApp/ui/workspace/WorkspaceDetailColumn.hpp"

#include "MeetingCore/MeetingEntry.hpp"

#include "VarneloApp/ui/parts/ElidedLabel.hpp"
#include "VarneloApp/ui/meeting/MeetingDetailView.hpp"
#include "VarneloApp/ui/parts/MeetingDivider.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/newmeeting/NewMeetingView.hpp"
#include "VarneloApp/ui/parts/SymbolImage.hpp"
#include "VarneloApp/ui/parts/SymbolView.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"
#include "VarneloApp/viewmodel/workspace/Workspace.hpp"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnelo {
namespace {

using TextStyle = MeetingTheme::TextStyle;

// The recording indicator: the record symbol and its text in red, without a bezel.
class RecordingIndicator : public QPushButton {
public:
    explicit RecordingIndicator(QWidget* parent) : QPushButton(parent) {
        setFont(MeetingTheme::font(TextStyle::callout, QApplication::font(), QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        // TabFocus lets the indicator take focus by tabbing only; a click leaves focus where it
        // was.
        setFocusPolicy(Qt::TabFocus);
    }

    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        // The same measures paintEvent uses: a symbol square of one line height, 5 of gap, the
        // text, and 2 above and below.
        return {metrics.height() + 5 + metrics.horizontalAdvance(text()), metrics.height() + 4};
    }
    // The minimum equals the preferred size, so layouts never squeeze the text.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // With no bezel, dimming the whole drawing is the only pressed feedback.
        if (isDown()) painter.setOpacity(0.6);
        const QColor red = MeetingTheme::colour(MeetingTheme::Colour::red, this);
        const int symbol = fontMetrics().height();
        painter.drawPixmap(0, (height() - symbol) / 2, SymbolImage::pixmap(Symbol::record, symbol, red, devicePixelRatioF()));
        painter.setPen(red);
        painter.drawText(rect().adjusted(symbol + 5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
        if (hasFocus()) {
            painter.setPen(QPen(MeetingTheme::colour(MeetingTheme::Colour::accent, this), 1.5));
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
        }
    }
};

}  // namespace

WorkspaceDetailColumn::WorkspaceDetailColumn(Workspace& state, const MeetingViewServices& services,
                                             QWidget* parent)
    : QWidget(parent), state_(state), services_(services) {
    setObjectName(QStringLiteral("workspace-detail"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // Order matters: top bar, then divider, and showContent later appends the content below them
    // with stretch 1.
    column_->addWidget(makeTopBar());
    // The hairline under the top bar.
    column_->addWidget(new MeetingDivider(this));
    subscriptions_.push_back(state_.observe(Workspace::Change::selection, [this] { render(); }));
    subscriptions_.push_back(state_.observe(Workspace::Change::rows, [this] { render(); }));
    subscriptions_.push_back(state_.model().observe(RecorderChange::recording, [this] { render(); }));
    // The explicit first render fills the title, the indicator and the content before any change
    // arrives.
    render();
}

QWidget* WorkspaceDetailColumn::makeTopBar() {
    auto* bar = new QWidget(this);
    bar->setFixedHeight(topBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(28, 0, 28, 0);
    row->setSpacing(14);
    title_ = new ElidedLabel(bar);
    title_->setFont(MeetingTheme::font(TextStyle::callout, QApplication::font(), QFont::Medium));
    row->addWidget(title_, 1);
    indicator_ = new RecordingIndicator(bar);
    connect(indicator_, &QPushButton::clicked, this, [this] { state_.showRecordingMeeting(); });
    row->addWidget(indicator_);
    auto* local = new QHBoxLayout;
    local->setSpacing(4);
    QLabel* localText = MeetingTheme::label(QStringLiteral("Lokal"), TextStyle::caption, bar);
    MeetingTheme::makeSecondary(localText);
    // The shield is sized to the label's line height so it matches the text.
    auto* shield = new SymbolView(Symbol::lockShield, QFontMetrics(localText->font()).height(), bar);
    shield->setColour(MeetingTheme::Colour::secondary);
    local->addWidget(shield);
    local->addWidget(localText);
    row->addLayout(local);
    return bar;
}

QWidget* WorkspaceDetailColumn::meetingView(const MeetingEntry& meeting) {
    Workspace& state = state_;
    // The lambdas capture the state, not the view, so the chosen tab is kept in the Workspace and
    // the next meeting's view starts on it.
    MeetingDetail::TabBinding tab{[&state] { return state.activeTab(); },
                                       [&state](const std::string& chosen) { state.setActiveTab(chosen); }};
    return new MeetingDetailView(state.model(), meeting, std::move(tab), services_, this);
}

void WorkspaceDetailColumn::render() {
    title_->setFullText(QString::fromStdString(state_.detailTitle()));
    const auto indicator = state_.recordingIndicator();
    indicator_->setVisible(indicator.has_value());
    // The text is updated only while an indicator exists; when hidden, the indicator keeps its
    // last text.
    if (indicator) indicator_->setText(QString::fromStdString(*indicator));
    showContent();
}

// The content's identity is the meeting: another meeting gets a view of its own.
void WorkspaceDetailColumn::showContent() {
    const MeetingEntry* meeting = state_.selectedMeeting();
    const std::string shown = meeting ? meeting->id.text() : std::string();
    // The first call always builds, because content_ is null. After that, the same meeting, or the
    // new-meeting screen again, keeps the current view.
    if (content_ != nullptr && shown == shownMeeting_) return;
    shownMeeting_ = shown;
    QWidget* next = meeting ? meetingView(*meeting) : new NewMeetingView(state_.model(), services_.main, this);
    if (content_ != nullptr) {
        // replaceWidget returns the layout item that held the old view, and deleting it leaves the
        // old widget itself alive.
        delete column_->replaceWidget(content_, next);
        // Gone from the window at once (the new-meeting screen switches the preview off), deleted later.
        content_->hide();
        content_->deleteLater();
    } else {
        column_->addWidget(next, 1);
    }
    content_ = next;
    content_->show();
}

void WorkspaceDetailColumn::paintEvent(QPaintEvent*) {
    // The column fills itself with the canvas colour on each paint.
    QPainter(this).fillRect(rect(), MeetingTheme::colour(MeetingTheme::Colour::canvas, this));
}

}  // namespace varnelo
