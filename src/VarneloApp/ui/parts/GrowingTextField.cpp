/*
 * Keeps a multi-line field as high as its wrapped lines. Each document size change makes fitHeight
 * fix the height from the line count, capped at maximumLines, after which the scroll bar takes
 * over; the frame area paints the shared field surface.
 */
#include "VarneloApp/ui/parts/GrowingTextField.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QTextBlock>

#include <algorithm>
#include <cmath>

namespace varnelo {
namespace {

constexpr int horizontalInset = 10;
constexpr int verticalInset = 8;
constexpr int lowestHeight = 34;

}  // namespace

GrowingTextField::GrowingTextField(const QString& placeholder, QWidget* parent) : ExactTextEdit(parent) {
    setPlaceholderText(placeholder);
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The viewport margins plus the document margin of 4 give the insets: 6 + 4 = 10 across, 4 + 4
    // = 8 down.
    setViewportMargins(horizontalInset - 4, verticalInset - 4, horizontalInset - 4, verticalInset - 4);
    document()->setDocumentMargin(4);
    // The fill is ours: the viewport's own base stays transparent in every scheme.
    QPalette transparent = palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    setPalette(transparent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Lines are known once the layout has wrapped the text at the field's width.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &GrowingTextField::fitHeight);
    // The empty text gets its one-line height before any layout signal arrives.
    fitHeight();
}

int GrowingTextField::visibleLines() const {
    int lines = 0;
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        // A block without a layout, or with zero lines, still counts as one line, so an empty
        // paragraph takes space.
        lines += std::max(block.layout() != nullptr ? block.layout()->lineCount() : 1, 1);
    }
    return std::clamp(lines, 1, maximumLines);
}

QSize GrowingTextField::sizeHint() const {
    const int lineHeight = fontMetrics().lineSpacing();
    // With a line spacing of 16, three lines give 3 × 16 + 16 = 64; one line gives 32, raised to
    // 34.
    const int height = visibleLines() * lineHeight + 2 * verticalInset;
    return {ExactTextEdit::sizeHint().width(), std::max(height, lowestHeight)};
}

QSize GrowingTextField::minimumSizeHint() const {
    return {ExactTextEdit::minimumSizeHint().width(), sizeHint().height()};
}

void GrowingTextField::fitHeight() {
    setFixedHeight(sizeHint().height());
}

void GrowingTextField::focusInEvent(QFocusEvent* event) {
    ExactTextEdit::focusInEvent(event);
    // The focus ring lies on the widget's own surface outside the viewport, so the whole widget
    // repaints.
    update();
}

void GrowingTextField::focusOutEvent(QFocusEvent* event) {
    ExactTextEdit::focusOutEvent(event);
    update();
}

bool GrowingTextField::event(QEvent* event) {
    // The field's own surface (around the viewport, which stays transparent) carries the fill.
    if (event->type() != QEvent::Paint) return ExactTextEdit::event(event);
    MeetingTheme::paintFieldSurface(this);
    return true;
}

}  // namespace varnelo
