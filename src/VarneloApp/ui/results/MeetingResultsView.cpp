/*
 * Builds the results pane of one meeting, from top to bottom: the header, the unfinished-work row
 * with retry, the error and audio notices, the search bar, and the content. The content is a
 * summary view when `summary` is set, otherwise a transcript pane. Every part shares the
 * MeetingResults that the constructor makes. Buttons forward clicks to it, and its content,
 * status, feedback and prompt changes call render. render reads the current state and sets the
 * visibility, texts and icons of the header and notice widgets. Showing the widget calls appear on
 * the results. In the summary tab transcript_ stays null.
 */
#include "VarneloApp/ui/results/MeetingResultsView.hpp"

#include "VarneloApp/ui/parts/AppButtonStyle.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/results/ProcessingBadge.hpp"
#include "VarneloApp/ui/results/ResultsSearchBar.hpp"
#include "VarneloApp/ui/results/ResultsSheets.hpp"
#include "VarneloApp/ui/parts/StatusNotice.hpp"
#include "VarneloApp/ui/results/MeetingSummaryView.hpp"
#include "VarneloApp/ui/parts/SymbolImage.hpp"
#include "VarneloApp/ui/parts/ThemedLabel.hpp"
#include "VarneloApp/ui/results/TranscriptPane.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <string_view>

namespace varnelo {
namespace {

// Uses the explicit length, so the view need not be null-terminated.
QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }

}  // namespace

MeetingResultsView::MeetingResultsView(RecorderViewModel& model, Executor& main, Clipboard& clipboard,
                                       TranscriptAppearance& preferences, const MeetingEntry& meeting,
                                       bool summary, QWidget* parent)
    : QWidget(parent), results_(MeetingResults::make(model, main, clipboard, meeting, summary)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(MeetingTheme::label(summary ? QStringLiteral("Zusammenfassung") : QStringLiteral("Transkript"),
                                          MeetingTheme::TextStyle::title3, this, QFont::DemiBold));
    badge_ = new ProcessingBadge(this);
    header->addWidget(badge_);
    header->addStretch(1);
    copyFeedback_ = new ThemedLabel(MeetingTheme::TextStyle::callout, MeetingTheme::Colour::secondary, this);
    header->addWidget(copyFeedback_);
    copySummary_ = new QPushButton(this);
    copySummary_->setToolTip(QStringLiteral("Zusammenfassung ohne Quellenangaben kopieren"));
    copySummary_->setAccessibleName(QStringLiteral("Zusammenfassung kopieren"));
    copySummary_->setIconSize(QSize(16, 16));
    // Fixed at 36 by 32 pixels around the 16-pixel icon.
    copySummary_->setFixedSize(24 + 12, 24 + 8);
    header->addWidget(copySummary_);
    copyTranscript_ = new QPushButton(QStringLiteral("Transkript kopieren"), this);
    AppButtonStyle::apply(copyTranscript_, AppButtonStyle::Look::transcriptAction);
    header->addWidget(copyTranscript_);
    layout->addLayout(header);

    unfinishedRow_ = new QWidget(this);
    auto* unfinished = new QHBoxLayout(unfinishedRow_);
    unfinished->setContentsMargins(0, 0, 0, 0);
    unfinished_ = new ThemedLabel(MeetingTheme::TextStyle::callout, MeetingTheme::Colour::secondary, unfinishedRow_);
    retry_ = new QPushButton(QStringLiteral("Erneut versuchen"), unfinishedRow_);
    AppButtonStyle::apply(retry_, AppButtonStyle::Look::meetingControl);
    unfinished->addWidget(unfinished_);
    unfinished->addStretch(1);
    unfinished->addWidget(retry_);
    layout->addWidget(unfinishedRow_);

    errorNotice_ = new StatusNotice(QString(), true, this);
    layout->addWidget(errorNotice_);
    audioNotice_ = new StatusNotice(text(MeetingResults::audioRemovedNotice), false, this);
    layout->addWidget(audioNotice_);
    searchBar_ = new ResultsSearchBar(*results_, this);
    layout->addWidget(searchBar_);
    content_ = new QVBoxLayout;
    content_->setSpacing(22);
    // Stretch factor 1 gives the content all spare height below the fixed rows.
    layout->addLayout(content_, 1);
    if (summary) {
        content_->addWidget(new MeetingSummaryView(model, *results_, this), 1);
    } else {
        transcript_ = new TranscriptPane(*results_, preferences, this);
        content_->addWidget(transcript_, 1);
    }
    // The sheets get this view as parent but are not added to the layout.
    sheets_ = new ResultsSheets(*results_, preferences, this);

    connect(copyTranscript_, &QPushButton::clicked, this, [this] { results_->copying().copyTranscript(); });
    connect(copySummary_, &QPushButton::clicked, this, [this] { results_->copying().copySummary(); });
    connect(retry_, &QPushButton::clicked, this, [this] { results_->retry(); });
    using Change = MeetingResults::Change;
    // Each subscription is kept in observers_, so it lives as long as the view.
    for (const Change group : {Change::content, Change::status, Change::feedback, Change::prompt}) {
        observers_.push_back(results_->observe(group, [this] { render(); }));
    }
    render();
}

MeetingResultsView::~MeetingResultsView() = default;

void MeetingResultsView::setMeeting(const MeetingEntry& meeting) { results_->setMeeting(meeting); }

void MeetingResultsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs after the base handler, once the widget is shown.
    results_->appear();
}

void MeetingResultsView::render() {
    const MeetingResults& results = *results_;
    badge_->setPresentation(results.statusPresentation());

    const bool summaryCopy = results.showsSummaryCopy();
    const bool transcriptCopy = results.showsTranscriptCopy();
    const ResultsCopying& copying = results.copying();
    // The summary tab shows the summary copy status, and the transcript tab shows the transcript
    // copy status.
    const std::string& feedback = results.summary() ? copying.summaryCopyStatus() : copying.copyStatus();
    copyFeedback_->setText(QString::fromStdString(feedback));
    // Shown only when some copy control is visible and the status text is not empty.
    copyFeedback_->setVisible((summaryCopy || transcriptCopy) && !feedback.empty());
    copySummary_->setVisible(summaryCopy);
    // The copy-summary icon turns into a checkmark while its status equals ResultsCopying::copied,
    // and returns to the document icon otherwise.
    const bool copied = copying.summaryCopyStatus() == ResultsCopying::copied;
    copySummary_->setIcon(SymbolImage::icon(copied ? Symbol::checkmark : Symbol::docOnDoc,
                                            MeetingTheme::colour(MeetingTheme::Colour::label, this)));
    copyTranscript_->setVisible(transcriptCopy);
    // Set again on every render, so the icon picks up the theme's current label colour.
    copyTranscript_->setIcon(SymbolImage::icon(Symbol::docOnDoc, MeetingTheme::colour(MeetingTheme::Colour::label, this)));

    unfinishedRow_->setVisible(results.showsUnfinishedWork());
    unfinished_->setText(QString::fromStdString(results.unfinishedText()));
    retry_->setVisible(results.canRetry());

    const std::optional<std::string> error = results.errorNotice();
    errorNotice_->setVisible(error.has_value());
    // The text is only replaced when an error exists; a hidden notice keeps its old text.
    if (error) errorNotice_->setNotice(QString::fromStdString(*error), true);
    audioNotice_->setVisible(results.audioRemoved());
    // The search bar also observes search changes itself; this call refreshes it on the other
    // groups too.
    searchBar_->render();
}

}  // namespace varnelo
