/*
 * Lays out the new-meeting screen as a column of fixed width inside a scroll area, from the header
 * down to the footer. Edits go straight to the view model (title, consent) or to `NewMeeting`
 * (start, retry). Every change reported for the five observed groups redraws all controls from the
 * model in render(), so no control keeps state of its own. showEvent and leave() bracket the
 * screen's time in the window with appear() and disappear(), and `shown_` pairs each appear() with
 * a single disappear().
 */
#include "VarneloApp/ui/newmeeting/NewMeetingView.hpp"

#include "VarneloApp/ui/parts/AppButtonStyle.hpp"
#include "VarneloApp/ui/newmeeting/AudioSetupControls.hpp"
#include "VarneloApp/ui/parts/CanvasPage.hpp"
#include "VarneloApp/ui/parts/MeetingDivider.hpp"
#include "VarneloApp/ui/details/MeetingMetadataEditorView.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/parts/QuietPanel.hpp"
#include "VarneloApp/ui/newmeeting/SourceSelectionView.hpp"
#include "VarneloApp/ui/parts/StatusNotice.hpp"
#include "VarneloApp/ui/parts/SymbolImage.hpp"
#include "VarneloApp/ui/parts/SymbolView.hpp"
#include "VarneloApp/ui/parts/TextEntry.hpp"
#include "VarneloApp/viewmodel/newmeeting/NewMeeting.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnelo {
namespace {

using TextStyle = MeetingTheme::TextStyle;

// Callers that pass no weight get a normal one; only the footer heading asks for Medium.
QLabel* secondaryText(const QString& text, TextStyle style, QWidget* parent, QFont::Weight weight = QFont::Normal) {
    QLabel* label = MeetingTheme::label(text, style, parent, weight);
    MeetingTheme::makeSecondary(label);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// `screen_` holds the screen's rules, built on the same model and main executor this view uses.
NewMeetingView::NewMeetingView(RecorderViewModel& model, Executor& main, QWidget* parent)
    : QScrollArea(parent), model_(model), screen_(std::make_unique<NewMeeting>(model, main)) {
    setObjectName(QStringLiteral("new-meeting-scroll"));
    // The margins are 40 at the sides and 64 at top and bottom; every block below is parented to
    // the widget that holds the returned column.
    QVBoxLayout* blocks = CanvasPage::install(*this, contentWidth, QMargins(40, 64, 40, 64));
    QWidget* content = blocks->parentWidget();
    blocks->addWidget(makeHeader(content));
    // The panels are kept in members so render() can lock them while set-up is locked.
    blocks->addWidget(sourcesPanel_ = makeSourcesPanel(content));
    blocks->addWidget(setup_ = new AudioSetupControls(screen_->sources(), content));
    blocks->addWidget(detailsPanel_ = makeDetailsPanel(content));
    blocks->addWidget(makeConsentAndStart(content));
    blocks->addWidget(error_ = new StatusNotice(QString(), true, content));
    blocks->addWidget(warning_ = new StatusNotice(QString(), false, content));
    blocks->addWidget(makeFooter(content));
    // The stretch keeps the blocks at the top when the viewport is taller than their content.
    blocks->addStretch(1);

    for (const RecorderChange group : {RecorderChange::newMeeting, RecorderChange::recording, RecorderChange::messages,
                                       RecorderChange::sources, RecorderChange::preview}) {
        // Each of the five groups redraws the whole screen, whichever of them changed.
        subscriptions_.push_back(model_.observe(group, [this] { render(); }));
    }
    render();
}

// Destruction counts as leaving, so disappear() also runs when the view is destroyed while shown
// with no hide event first; leave() does nothing if the screen already left.
NewMeetingView::~NewMeetingView() { leave(); }

QWidget* NewMeetingView::makeHeader(QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* symbol = new SymbolView(Symbol::waveform, 32, header);
    symbol->setColour(MeetingTheme::Colour::secondary);
    column->addWidget(symbol);
    column->addSpacing(8);
    QFont large = MeetingTheme::font(TextStyle::body, QApplication::font(), QFont::DemiBold);
    // The body font is scaled by 30/13, so a 13-point body font gives a 30-point title.
    large.setPointSizeF(large.pointSizeF() * 30.0 / 13.0);
    large.setLetterSpacing(QFont::AbsoluteSpacing, -0.7);
    auto* title = new QLabel(QStringLiteral("Meetings lokal transkribieren."), header);
    title->setTextFormat(Qt::PlainText);
    title->setFont(large);
    title->setWordWrap(true);
    column->addWidget(title);
    return header;
}

QuietPanel* NewMeetingView::makeSourcesPanel(QWidget* parent) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    title_ = new QLineEdit(content);
    title_->setPlaceholderText(QStringLiteral("Wie heißt dein Meeting?"));
    title_->setAccessibleName(QStringLiteral("Meeting-Titel"));
    title_->setFrame(false);
    title_->setFont(MeetingTheme::font(TextStyle::title3, QApplication::font(), QFont::Medium));
    // A transparent base lets the frameless field blend into the panel behind it.
    QPalette clear = title_->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    title_->setPalette(clear);
    // Each typed title goes straight to the model; render() writes the model's title back into the
    // field.
    TextEntry::connect(title_, this,
                       [this](const QString& text) { model_.newMeeting().setMeetingTitle(text.toStdString()); });
    column->addWidget(title_);
    column->addWidget(new MeetingDivider(content));
    column->addWidget(sources_ = new SourceSelectionView(screen_->sources(), content));
    column->addWidget(secondaryText(QStringLiteral("Browser werden mit allen hörbaren Tabs erfasst. Verwende ein Headset, "
                                                   "um doppelten Ton zu vermeiden."),
                                    TextStyle::caption, content));
    // The content is made without a parent and handed to the panel together with the panel's own
    // parent.
    return new QuietPanel(content, parent);
}

QuietPanel* NewMeetingView::makeDetailsPanel(QWidget* parent) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(MeetingTheme::label(QStringLiteral("Meeting-Angaben"), TextStyle::headline, content));
    column->addWidget(MeetingMetadataEditorView::forNewMeeting(model_, content));
    return new QuietPanel(content, parent);
}

QWidget* NewMeetingView::makeConsentAndStart(QWidget* parent) {
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    consent_ = new QCheckBox(QStringLiteral("Alle Beteiligten haben der Aufnahme zugestimmt."), block);
    consent_->setFont(MeetingTheme::font(TextStyle::callout, QApplication::font()));
    // Only a user's toggle reaches the model, because render() sets the box under a signal
    // blocker.
    connect(consent_, &QCheckBox::toggled, this,
            [this](bool checked) { model_.newMeeting().setConsentConfirmed(checked); });
    column->addWidget(consent_);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    start_ = new QPushButton(QStringLiteral("Aufnahme starten"), block);
    AppButtonStyle::apply(start_, AppButtonStyle::Look::prominent);
    // The start icon can only be set once `start_` exists, so it is drawn here and again on
    // palette changes.
    followScheme();
    retry_ = new QPushButton(QString::fromUtf8(NewMeeting::retryTitle), block);
    retry_->setDefault(true);
    progress_ = new QProgressBar(block);
    // A range of 0 to 0 turns the bar into a busy indicator with no percentage.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedSize(48, 6);
    progress_->setAccessibleName(QStringLiteral("Wird ausgeführt"));
    trackDescription_ = secondaryText(QString(), TextStyle::caption, block);
    trackDescription_->setWordWrap(false);
    row->addWidget(start_);
    row->addWidget(retry_);
    row->addWidget(progress_);
    row->addWidget(trackDescription_);
    row->addStretch(1);
    column->addLayout(row);
    // Start and retry go through `NewMeeting`, not the view model, so its rules decide what
    // happens.
    connect(start_, &QPushButton::clicked, this, [this] { screen_->start(); });
    connect(retry_, &QPushButton::clicked, this, [this] { screen_->retryFinalisation(); });
    return block;
}

QWidget* NewMeetingView::makeFooter(QWidget* parent) {
    auto* footer = new QWidget(parent);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    QLabel* heading = secondaryText(QStringLiteral("Transkription wird vorbereitet"), TextStyle::callout, footer,
                                    QFont::Medium);
    auto* symbol = new SymbolView(Symbol::textBubble, QFontMetrics(heading->font()).height(), footer);
    symbol->setColour(MeetingTheme::Colour::secondary);
    row->addWidget(symbol, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    text->addWidget(heading);
    text->addWidget(secondaryText(QStringLiteral("Audio wird unabhängig von KI gespeichert. Die Sprachverarbeitung läuft "
                                                 "mit lokal installierten Modellen."),
                                  TextStyle::caption, footer));
    row->addLayout(text, 1);
    return footer;
}

// The start symbol in the label's colour of the current scheme.
void NewMeetingView::followScheme() {
    // The colour is resolved into the icon's image once, which is why changeEvent calls this again
    // when the palette changes.
    start_->setIcon(SymbolImage::icon(Symbol::record, MeetingTheme::colour(MeetingTheme::Colour::canvas, this)));
}

void NewMeetingView::render() {
    TextEntry::show(title_, QString::fromStdString(model_.newMeeting().meetingTitle()));
    // One flag locks the sources and the details together while set-up is locked.
    const bool locked = screen_->setupLocked();
    sourcesPanel_->setEnabled(!locked);
    detailsPanel_->setEnabled(!locked);
    {
        // Without the blocker, writing the model's value back would emit toggled and call
        // setConsentConfirmed again from inside a redraw.
        const QSignalBlocker quiet(consent_);
        consent_->setChecked(model_.newMeeting().consentConfirmed());
    }
    consent_->setEnabled(screen_->consentEnabled());
    const bool retry = screen_->inRetryState();
    // Start and retry are never shown together; the same holds for the progress bar and the track
    // description.
    start_->setVisible(!retry);
    start_->setEnabled(screen_->startEnabled());
    retry_->setVisible(retry);
    progress_->setVisible(screen_->showsProgress());
    trackDescription_->setVisible(!screen_->showsProgress());
    trackDescription_->setText(QString::fromStdString(model_.sources().trackDescription()));
    // A notice's text is set only while a message exists; while hidden it keeps its last text.
    error_->setVisible(model_.errorMessage().has_value());
    if (model_.errorMessage()) error_->setNotice(QString::fromStdString(*model_.errorMessage()), true);
    warning_->setVisible(model_.warning().has_value());
    if (model_.warning()) warning_->setNotice(QString::fromStdString(*model_.warning()), false);
}

void NewMeetingView::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    // Repeated show events without a leave in between do not call appear() again.
    if (shown_) return;
    shown_ = true;
    screen_->appear();
}

void NewMeetingView::hideEvent(QHideEvent* event) {
    QScrollArea::hideEvent(event);
    // Minimising the window is not leaving the screen.
    if (!event->spontaneous()) leave();
}

void NewMeetingView::leave() {
    // The flag makes leave() safe to call from both a hide and the destructor: disappear() runs
    // once per appear().
    if (!shown_) return;
    shown_ = false;
    screen_->disappear();
}

void NewMeetingView::changeEvent(QEvent* event) {
    QScrollArea::changeEvent(event);
    // `start_` is still null until the start row is built, and a palette change before then has no
    // icon to redraw.
    if (event->type() == QEvent::PaletteChange && start_ != nullptr) followScheme();
}

}  // namespace varnelo
