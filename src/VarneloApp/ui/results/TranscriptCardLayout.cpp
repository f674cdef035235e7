/*
 * Lays out one transcript card with two QTextLayouts, then hit-tests points on it and draws it. A
 * Style built once from the list's font holds the fonts and the metrics that estimatedHeight uses
 * to guess a card's height without any layout. layOut then wraps the header and body at a real
 * width and records the body's top, the card's height and the "Korrigieren" rectangle. areaAt,
 * bodyPosition and draw only read those results, so layOut must run before them; until it does,
 * width_ stays -1.
 */
#include "VarneloApp/ui/results/TranscriptCardLayout.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLine>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace varnelo {
namespace {

// Between the name and "Korrigieren" when a long name fills the header line.
constexpr qreal correctionGap = 8;

// Wraps at word boundaries but may also break inside a word, so a long name or an unbroken token
// cannot run past the card's width.
QTextOption wrapping() {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

}  // namespace

const QString TranscriptCardLayout::correction = QStringLiteral("Korrigieren");

TranscriptCardLayout::Style::Style(const QFont& base)
    : header(MeetingTheme::font(MeetingTheme::TextStyle::body, base)),
      name(MeetingTheme::font(MeetingTheme::TextStyle::body, base, QFont::Medium)),
      body(MeetingTheme::font(MeetingTheme::TextStyle::title3, base)),
      mark(MeetingTheme::font(MeetingTheme::TextStyle::body, base, QFont::Bold)) {
    // The header line mixes the regular header font with the medium name font, so it reserves the
    // taller of the two.
    headerHeight = std::max(QFontMetricsF(header).height(), QFontMetricsF(name).height());
    const QFontMetricsF bodyMetrics(body);
    bodyLineHeight = bodyMetrics.height();
    // A German sentence's average width per character, spaces included.
    const QString sample = QStringLiteral("Wir sollten das Budget für das nächste Quartal noch einmal prüfen. ");
    // Sample width divided by its character count gives the mean advance per character, which
    // estimatedHeight divides the inner width by.
    bodyCharacterWidth = bodyMetrics.horizontalAdvance(sample) / static_cast<qreal>(sample.size());
    // Measured in the header font because draw paints the button with correctionFont_, which
    // layOut sets to style.header.
    correctionWidth = QFontMetricsF(header).horizontalAdvance(correction);
}

TranscriptCardLayout::TranscriptCardLayout(const QString& stamp, const QString& name, const QString& text)
    : header_(stamp + QStringLiteral("   ") + name), body_(text), nameOffset_(static_cast<int>(stamp.size()) + 3) {
    header_.setTextOption(wrapping());
    body_.setTextOption(wrapping());
    header_.setCacheEnabled(true);
    body_.setCacheEnabled(true);
}

qreal TranscriptCardLayout::estimatedHeight(const Style& style, std::string_view text, qreal width) {
    // Characters that fit one body line, at least 1; a width of 400 leaves 368 inside, and at a
    // mean of 7.36 per character that is 50.
    const qreal perLine = std::max<qreal>(1, std::floor((width - 2 * padding) / style.bodyCharacterWidth));
    int lines = 0;
    qreal characters = 0;
    const auto endParagraph = [&] {
        lines += std::max(1, static_cast<int>(std::ceil(characters / perLine)));
        characters = 0;
    };
    // Counts UTF-8 code points: bytes of the form 10xxxxxx continue a character and are skipped,
    // so "ü" counts once although it is two bytes.
    for (const char byte : text) {
        if (byte == '\n') {
            endParagraph();
        } else if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) {
            ++characters;
        }
    }
    // Closes the last paragraph, so empty text still counts one line, and a trailing newline adds
    // an empty line.
    endParagraph();
    // For 3 lines this is 32 + headerHeight + 10 + 3 × bodyLineHeight + 12, with spacing only
    // between lines.
    return 2 * padding + style.headerHeight + lineGap + lines * style.bodyLineHeight + (lines - 1) * lineSpacing;
}

// Positions each line at the full width, one below the other relative to the layout's origin, and
// returns their total height; draw adds the card offset.
qreal TranscriptCardLayout::layOutLines(QTextLayout& layout, qreal width, qreal spacing) {
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Spacing goes between lines only, never above the first.
        if (line.lineNumber() > 0) y += spacing;
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

void TranscriptCardLayout::layOut(const Style& style, qreal width, const QList<QTextLayout::FormatRange>& headerMarks,
                                  const QList<QTextLayout::FormatRange>& bodyMarks) {
    width_ = width;
    headerMarks_ = headerMarks;
    QTextLayout::FormatRange name;
    // The name range gets the medium font from the name's offset to the header's end; the search
    // marks are appended to the same list.
    name.start = nameOffset_;
    name.length = static_cast<int>(header_.text().size()) - nameOffset_;
    name.format.setFont(style.name);
    QList<QTextLayout::FormatRange> headerFormats{name};
    headerFormats.append(headerMarks);
    header_.setFont(style.header);
    header_.setFormats(headerFormats);
    body_.setFont(style.body);
    body_.setFormats(bodyMarks);

    // Clamped to 1 so a card narrower than its padding still lays out instead of getting a zero or
    // negative width.
    const qreal inner = std::max<qreal>(width - 2 * padding, 1);
    // The header wraps in the width left beside the button and its gap, and keeps at least one
    // full line; with 368 inside and a button 80 wide, it wraps at 280.
    const qreal headerHeight =
        std::max(style.headerHeight, layOutLines(header_, std::max<qreal>(inner - style.correctionWidth - correctionGap, 1), 0));
    // The button is one header line high and sits at the right end of the first line, however many
    // lines the header wraps to.
    correction_ = QRectF(width - padding - style.correctionWidth, padding, style.correctionWidth, style.headerHeight);
    // Kept because draw receives no Style.
    correctionFont_ = style.header;
    bodyTop_ = padding + headerHeight + lineGap;
    // Height is the body's top, its laid-out lines and the bottom padding.
    height_ = bodyTop_ + layOutLines(body_, inner, lineSpacing) + padding;
}

TranscriptCardLayout::Area TranscriptCardLayout::areaAt(QPointF point) const {
    // The button area grows by 4 on every side, and it is tested first, so a point in both counts
    // as the button.
    if (correction_.adjusted(-4, -4, 4, 4).contains(point)) return Area::correction;
    // The body area reaches halfway into the gap above the text and halfway into the bottom
    // padding.
    if (point.x() >= padding && point.x() <= width_ - padding && point.y() >= bodyTop_ - lineGap / 2 &&
        point.y() <= height_ - padding / 2) {
        return Area::body;
    }
    return Area::none;
}

int TranscriptCardLayout::bodyPosition(QPointF point) const {
    const QPointF inBody = point - QPointF(padding, bodyTop_);
    // An empty body has only position 0, and a point above the body maps to the start.
    if (body_.lineCount() == 0) return 0;
    if (inBody.y() < 0) return 0;
    for (int index = 0; index < body_.lineCount(); ++index) {
        const QTextLine line = body_.lineAt(index);
        // Each line claims down to half the spacing below it, so a point in a gap goes to the
        // nearer line; xToCursor then picks the position within that line.
        if (inBody.y() < line.y() + line.height() + lineSpacing / 2) return line.xToCursor(inBody.x());
    }
    // Below the last line the position is the text's end.
    return static_cast<int>(body_.text().size());
}

void TranscriptCardLayout::draw(QPainter& painter, QPointF origin, const Colours& colours,
                                std::optional<std::pair<int, int>> selection, bool correctionFocused) const {
    painter.setPen(colours.secondary);
    // Header text takes the secondary pen; the name keeps the font that layOut put in its format.
    header_.draw(&painter, origin + QPointF(padding, padding));

    const QRectF button = correction_.translated(origin);
    painter.setFont(correctionFont_);
    painter.setPen(colours.correction);
    // Right-aligned in the rectangle from layOut, so the text ends at the card's inner right edge.
    painter.drawText(button, Qt::AlignRight | Qt::AlignVCenter, correction);
    if (correctionFocused) {
        painter.setBrush(Qt::NoBrush);
        // The focus ring surrounds the text with a little room, in the button's colour and
        // unfilled.
        painter.drawRoundedRect(button.adjusted(-5, -2, 5, 2), 4, 4);
    }

    QList<QTextLayout::FormatRange> selections;
    // The range is normalised because first may exceed second: (12, 5) marks start 5, length 7. An
    // empty range marks nothing.
    if (selection && selection->first != selection->second) {
        QTextLayout::FormatRange range;
        range.start = std::min(selection->first, selection->second);
        range.length = std::abs(selection->second - selection->first);
        range.format.setBackground(colours.selection);
        range.format.setForeground(colours.selectedText);
        selections.push_back(range);
    }
    painter.setPen(colours.text);
    body_.draw(&painter, origin + QPointF(padding, bodyTop_), selections);
}

}  // namespace varnelo
