/*
 * Dialog that lists the cited transcript passages of one evidence selection. Each passage shows as
 * a caption note above selectable body text, inside a scrolling area. render rebuilds the whole
 * list, both in the constructor and whenever the results report a content change. done first drops
 * that subscription, then clears the results' evidence, but only while it still names this
 * selection's id.
 */
#include "VarneloApp/ui/results/EvidenceSourceSheet.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/parts/SheetLayout.hpp"
#include "VarneloApp/ui/parts/ThemedLabel.hpp"

#include <QLabel>
#include <QVBoxLayout>

namespace varnelo {

EvidenceSourceSheet::EvidenceSourceSheet(MeetingResults& results, EvidenceSelection selection,
                                         EvidenceSources::Timestamp timestamp, QWidget* parent)
    : QDialog(parent), results_(results), selection_(std::move(selection)), timestamp_(std::move(timestamp)) {
    QVBoxLayout* layout = SheetLayout::begin(*this, QStringLiteral("Quellenstelle"), width, 18);
    list_ = new QWidget;
    passages_ = new QVBoxLayout(list_);
    passages_->setContentsMargins(0, 0, 0, 0);
    passages_->setSpacing(16);
    layout->addWidget(SheetLayout::scrolling(list_, 320, this));
    SheetLayout::closeButton(*this, layout);
    // The subscription lives in observer_, so content changes keep rerendering until done resets
    // it.
    observer_ = results_.observe(MeetingResults::Change::content, [this] { render(); });
    render();
}

std::vector<QLabel*> EvidenceSourceSheet::lines() const {
    std::vector<QLabel*> shown;
    for (int index = 0; index < passages_->count(); ++index) {
        // Counts only QLabel widgets; the trailing stretch has no widget, so it is skipped.
        if (auto* label = qobject_cast<QLabel*>(passages_->itemAt(index)->widget())) shown.push_back(label);
    }
    return shown;
}

void EvidenceSourceSheet::done(int result) {
    // Dropped first, so changes raised while closing no longer call render on this dialog.
    observer_.reset();
    // Sources opened again meanwhile keep their own sheet.
    if (results_.evidence() && results_.evidence()->id == selection_.id) results_.setEvidence(std::nullopt);
    QDialog::done(result);
}

void EvidenceSourceSheet::render() {
    // Deletes both the widget and the item; for the stretch item widget() is null and deleting it
    // does nothing.
    while (QLayoutItem* item = passages_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const EvidenceSources::Passage& passage :
         EvidenceSources::passages(results_.document().get(), selection_.ids, timestamp_)) {
        passages_->addWidget(SheetLayout::note(QString::fromStdString(passage.caption), MeetingTheme::TextStyle::caption, list_));
        auto* text = new ThemedLabel(MeetingTheme::TextStyle::body, std::nullopt, list_);
        text->setText(QString::fromStdString(passage.text));
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        passages_->addWidget(text);
    }
    // The final stretch keeps a short list of passages at the top of the scroll area.
    passages_->addStretch(1);
}

}  // namespace varnelo
