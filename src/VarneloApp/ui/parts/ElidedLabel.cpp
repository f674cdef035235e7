/*
 * Keeps the full text apart from the shown text, and re-elides whenever either the text or the
 * width changes.
 */
#include "VarneloApp/ui/parts/ElidedLabel.hpp"

#include <QResizeEvent>

namespace varnelo {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // An ignored horizontal policy, together with the zero minimum width below, lets layouts
    // shrink the label narrower than its text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text) {
    // Also re-elides when nothing is shown yet, for example after eliding at a zero width.
    if (text == fullText_ && !this->text().isEmpty()) return;
    fullText_ = text;
    setAccessibleName(text);
    elide();
}

QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide() {
    setText(fontMetrics().elidedText(fullText_, Qt::ElideRight, width()));
}

}  // namespace varnelo
