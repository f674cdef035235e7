/*
 * Summary tab content. The hint section holds a headline, an explanation, the editor, the counter
 * with the request button, and two notes. Below a divider come the notice, the empty-state
 * placeholder, the no-results label and the summary document, followed by a stretch. summary_ is
 * built from the model and the results, and it derives what each widget shows. Typing writes the
 * prompt into the results, while requests and opened sources go to summary_. Content, status,
 * prompt and search changes call render. render first syncs the hint section, then picks which
 * body widgets are visible.
 */
#include "VarneloApp/ui/results/MeetingSummaryView.hpp"

#include "VarneloApp/ui/parts/AppButtonStyle.hpp"
#include "VarneloApp/ui/parts/MeetingEmptyState.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/parts/StatusNotice.hpp"
#include "VarneloApp/ui/results/SummaryDocumentView.hpp"
#include "VarneloApp/ui/parts/ThemedLabel.hpp"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnelo {
namespace {

// Creates a callout label in the secondary colour with the given text.
ThemedLabel* secondary(const QString& text, QWidget* parent) {
    auto* label = new ThemedLabel(MeetingTheme::TextStyle::callout, MeetingTheme::Colour::secondary, parent);
    label->setText(text);
    return label;
}

}  // namespace

MeetingSummaryView::MeetingSummaryView(const RecorderViewModel& model, MeetingResults& results, QWidget* parent)
    : QWidget(parent), results_(results), summary_(model, results) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(22);

    auto* hints = new QVBoxLayout;
    hints->setSpacing(12);
    hints->addWidget(MeetingTheme::label(QStringLiteral("Hinweise für dieses Meeting"), MeetingTheme::TextStyle::headline,
                                         this, QFont::DemiBold));
    hints->addWidget(secondary(
        QStringLiteral("Optional: Worauf soll sich die Zusammenfassung konzentrieren? Was kann entfallen?"), this));
    hint_ = new QPlainTextEdit(this);
    // Fixed at 100 pixels, so long hints scroll inside the editor instead of growing the tab.
    hint_->setFixedHeight(100);
    // Tab moves the focus on instead of inserting a tab character into the hint.
    hint_->setTabChangesFocus(true);
    hint_->setAccessibleName(QStringLiteral("Optionale Hinweise für diese Zusammenfassung"));
    hint_->setFont(MeetingTheme::font(MeetingTheme::TextStyle::body, QApplication::font()));
    // Inset of 10 pixels between the panel edge and the hint text.
    hint_->document()->setDocumentMargin(10);
    hint_->setFrameShape(QFrame::NoFrame);
    hint_->setObjectName(QStringLiteral("summaryHint"));
    hints->addWidget(hint_);
    auto* row = new QHBoxLayout;
    counter_ = new ThemedLabel(MeetingTheme::TextStyle::callout, MeetingTheme::Colour::secondary, this);
    counter_->setWordWrap(false);
    request_ = new QPushButton(this);
    AppButtonStyle::apply(request_, AppButtonStyle::Look::prominent);
    row->addWidget(counter_);
    row->addStretch(1);
    row->addWidget(request_);
    hints->addLayout(row);
    hints->addWidget(secondary(QStringLiteral("Ergänzt den Grund-Prompt aus den Einstellungen. Die Erstellung erfolgt "
                                              "lokal; Aussagen bleiben mit Quellen verknüpft."),
                               this));
    // Hidden or shown by renderHint according to summary_.showsTitleNotice.
    titleNotice_ = secondary(QString::fromUtf8(MeetingSummary::titleNotice), this);
    hints->addWidget(titleNotice_);
    layout->addLayout(hints);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    layout->addWidget(divider);

    notice_ = new StatusNotice(QString(), false, this);
    layout->addWidget(notice_);
    placeholder_ = new MeetingEmptyState(
        QStringLiteral("Noch keine Zusammenfassung"), Symbol::textBubble,
        QStringLiteral("Nach Abschluss der Sprachverarbeitung kannst du Kurzfassung, Entscheidungen, Aufgaben und offene "
                       "Fragen erstellen lassen."),
        this);
    layout->addWidget(placeholder_);
    noResults_ = secondary(QString(), this);
    noResults_->setContentsMargins(0, 12, 0, 12);
    layout->addWidget(noResults_);
    document_ = new SummaryDocumentView(this);
    layout->addWidget(document_);
    // Room left over stays below the summary.
    layout->addStretch(1);

    // The panel colour is applied once here, and again on each palette change.
    paintHintPanel();
    connect(hint_, &QPlainTextEdit::textChanged, this,
            [this] { results_.setSummaryPrompt(hint_->toPlainText().toStdString()); });
    connect(request_, &QPushButton::clicked, this, [this] { summary_.request(); });
    connect(document_, &SummaryDocumentView::sourcesRequested, this,
            [this](const SummaryContent::Point& point) { summary_.showSources(point); });
    using Change = MeetingResults::Change;
    // Subscriptions are kept in observers_ for the life of the view.
    for (const Change group : {Change::content, Change::status, Change::prompt, Change::search}) {
        observers_.push_back(results_.observe(group, [this] { render(); }));
    }
    render();
}

void MeetingSummaryView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The panel colour is read from the theme, so a palette change such as a scheme switch needs
    // it read again.
    if (event->type() == QEvent::PaletteChange) paintHintPanel();
}

void MeetingSummaryView::paintHintPanel() {
    QPalette panel = hint_->palette();
    panel.setColor(QPalette::Base, MeetingTheme::colour(MeetingTheme::Colour::panel, this));
    // Only Base changes; the editor's other palette roles stay as inherited.
    hint_->setPalette(panel);
}

void MeetingSummaryView::renderHint() {
    const QString prompt = QString::fromStdString(results_.summaryPrompt());
    // Only a hint set from elsewhere (the meeting's last request) replaces what the editor shows.
    if (hint_->toPlainText() != prompt) hint_->setPlainText(prompt);
    hint_->setEnabled(summary_.canEditHint());
    counter_->setText(QString::fromStdString(summary_.hintCounter()));
    // The counter turns red while the hint is too long, and secondary otherwise.
    counter_->setColour(summary_.hintTooLong() ? MeetingTheme::Colour::red : MeetingTheme::Colour::secondary);
    request_->setText(QString::fromStdString(summary_.requestLabel()));
    request_->setEnabled(summary_.canRequest());
    titleNotice_->setVisible(summary_.showsTitleNotice());
}

void MeetingSummaryView::render() {
    renderHint();
    const std::optional<std::string> notice = summary_.notice();
    notice_->setVisible(notice.has_value());
    if (notice) notice_->setNotice(QString::fromStdString(*notice), false);
    const MeetingSummary::Body body = summary_.body();
    // The placeholder and the document depend on the same body value, so at most one of them is
    // visible.
    placeholder_->setVisible(body == MeetingSummary::Body::placeholder);
    // The no-results label is independent of body and is governed only by showsNoSearchResults.
    noResults_->setVisible(summary_.showsNoSearchResults());
    noResults_->setText(QString::fromStdString(results_.search().noSearchResultsText()));
    document_->setVisible(body == MeetingSummary::Body::sections);
    // Gets the sections and the query even while hidden, so it is current when it becomes visible.
    document_->show(summary_.sections(), results_.search().searchQuery());
}

}  // namespace varnelo
