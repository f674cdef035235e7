#include "VarneloApp/ui/parts/WrappedTextLabel.hpp"

#include <QEvent>
#include <QPainter>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace varnelo {
namespace {

struct Line {
    int start;
    int length;
};

std::vector<Line> linesOf(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    std::vector<Line> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(width, 1));
        lines.push_back({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    return lines;
}

}  // namespace

WrappedTextLabel::WrappedTextLabel(const QString& text, int maximumLines, QWidget* parent)
    : QWidget(parent), text_(text), maximumLines_(maximumLines) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
}

void WrappedTextLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    updateToolTip();
    updateGeometry();
    update();
}

int WrappedTextLabel::lineCount(int width) const {
    const auto lines = static_cast<int>(linesOf(text_, font(), width).size());
    return std::clamp(lines, 1, maximumLines_);
}

bool WrappedTextLabel::isCut(int width) const {
    return static_cast<int>(linesOf(text_, font(), width).size()) > maximumLines_;
}

QSize WrappedTextLabel::sizeHint() const {
    // Measured by the same text layout that wraps it, so the text fits its ideal width on one
    // line (font metrics alone can be a fraction narrower and break the last word off).
    QTextLayout layout(text_, font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    qreal width = 0;
    if (line.isValid()) {
        // Wide enough for any name or word on one line.
        line.setLineWidth(1'000'000);
        width = line.naturalTextWidth();
    }
    layout.endLayout();
    const QFontMetricsF metrics(font());
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(metrics.lineSpacing()))};
}

QSize WrappedTextLabel::minimumSizeHint() const {
    // A few characters wide: the text wraps, and is cut, rather than forcing its width.
    const QFontMetrics metrics(font());
    return {std::min(sizeHint().width(), metrics.averageCharWidth() * 4), sizeHint().height()};
}

int WrappedTextLabel::heightForWidth(int width) const {
    return lineCount(width) * sizeHint().height();
}

void WrappedTextLabel::paintEvent(QPaintEvent*) {
    const std::vector<Line> lines = linesOf(text_, font(), width());
    const int lineHeight = sizeHint().height();
    const QFontMetrics metrics(font());
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const auto shown = std::min(static_cast<int>(lines.size()), maximumLines_);
    for (int index = 0; index < shown; ++index) {
        const bool cut = index == shown - 1 && static_cast<int>(lines.size()) > shown;
        // The last line shown holds the rest of the text, ended with an ellipsis.
        const QString part = cut ? metrics.elidedText(text_.mid(lines[index].start).simplified(), Qt::ElideRight, width())
                                 : text_.mid(lines[index].start, lines[index].length).trimmed();
        painter.drawText(QRect(0, index * lineHeight, width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, part);
    }
}

void WrappedTextLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        updateToolTip();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void WrappedTextLabel::resizeEvent(QResizeEvent* event) {
    updateToolTip();
    QWidget::resizeEvent(event);
}

void WrappedTextLabel::updateToolTip() {
    // Tooltips read markup; the text in it is shown as it is.
    setToolTip(isCut(width()) ? Qt::convertFromPlainText(text_, Qt::WhiteSpaceNormal) : QString());
}

}  // namespace varnelo
