/*
 * Search row of a results pane, with a symbol button, a frameless field, a count label and a clear
 * button, drawn on a panel-coloured background. Typing in the field sets the results' search query
 * through TextEntry::connect. Every search change calls render, which puts the query back into the
 * field through TextEntry::show and shows the count and clear button only while the query is not
 * empty. Escape in the field and the clear button both set an empty query. Ctrl+F and the search
 * button both move the focus into the field.
 */
#include "VarneloApp/ui/results/ResultsSearchBar.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/parts/PanelPainter.hpp"
#include "VarneloApp/ui/parts/SymbolButton.hpp"
#include "VarneloApp/ui/parts/TextEntry.hpp"
#include "VarneloApp/ui/parts/ThemedLabel.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>

namespace varnelo {

ResultsSearchBar::ResultsSearchBar(MeetingResults& results, QWidget* parent)
    : QWidget(parent), results_(results) {
    auto* layout = new QHBoxLayout(this);
    // The 10-pixel inset keeps the controls off the painted panel's rounded edge.
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    search_ = new SymbolButton(Symbol::magnifyingglass, QStringLiteral("Suchen (Strg+F)"), this);
    field_ = new QLineEdit(this);
    field_->setFrame(false);
    // Hides the macOS focus ring, since the field sits frameless on the panel.
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The field lies on the bar's panel colour, without a fill of its own.
    QPalette clear = field_->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    field_->setPalette(clear);
    const bool summary = results.summary();
    field_->setPlaceholderText(summary ? QStringLiteral("Zusammenfassung durchsuchen …")
                                       : QStringLiteral("Transkript durchsuchen …"));
    field_->setAccessibleName(summary ? QStringLiteral("Zusammenfassung durchsuchen")
                                      : QStringLiteral("Transkript durchsuchen"));
    // The filter catches Escape in the field; see eventFilter.
    field_->installEventFilter(this);
    count_ = new ThemedLabel(MeetingTheme::TextStyle::callout, MeetingTheme::Colour::secondary, this);
    clear_ = new SymbolButton(Symbol::xmark, QStringLiteral("Suche löschen"), this, MeetingTheme::Colour::secondary);
    layout->addWidget(search_);
    layout->addWidget(field_, 1);
    layout->addWidget(count_);
    layout->addWidget(clear_);

    // Wherever the focus is in the window (a tab, a sidebar row, the header): a shortcut of the
    // window's hears it while this bar is on screen, and only one pane is shown at a time.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    shortcut->setContext(Qt::WindowShortcut);
    const auto focus = [this] { field_->setFocus(Qt::ShortcutFocusReason); };
    connect(shortcut, &QShortcut::activated, this, focus);
    connect(search_, &QToolButton::clicked, this, focus);
    // The empty query comes back through the search observer, and render then hides the count and
    // this button.
    connect(clear_, &QToolButton::clicked, this, [this] { results_.search().setSearchQuery(""); });
    TextEntry::connect(field_, this,
                       [this](const QString& text) { results_.search().setSearchQuery(text.toStdString()); });
    // Kept in searchObserver_, so updates last as long as the bar.
    searchObserver_ = results.observe(MeetingResults::Change::search, [this] { render(); });
    render();
}

void ResultsSearchBar::render() {
    const QString query = QString::fromStdString(results_.search().searchQuery());
    TextEntry::show(field_, query);
    const bool searching = !query.isEmpty();
    count_->setVisible(searching);
    clear_->setVisible(searching);
    // The count text is read only while a query exists.
    if (searching) count_->setText(QString::fromStdString(results_.search().searchCountText()));
}

bool ResultsSearchBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        results_.search().setSearchQuery("");
        // Returning true consumes Escape, so neither the field nor its parents handle it as well.
        return true;
    }
    // All other events go on unchanged.
    return QWidget::eventFilter(watched, event);
}

void ResultsSearchBar::paintEvent(QPaintEvent*) {
    // Fills the bar with the panel colour, using the same corner radius as the notices.
    PanelPainter::paint(*this, MeetingTheme::colour(MeetingTheme::Colour::panel, this), MeetingTheme::noticeRadius);
}

}  // namespace varnelo
