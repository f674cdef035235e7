#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTextLayout>

#include <optional>
#include <string_view>

class QPainter;

namespace varnelo {

// One speaker block laid out as a card at one width: the header line (time stamp, speaker name,
// "Korrigieren" at its right end) above the block's text, 16 inside the card's edges, 10
// between the two lines and 6 between the text's lines. Search hits are formats of the two
// text layouts, so marking them lays out this card alone.
class TranscriptCardLayout {
public:
    // What every card of one list shares: fonts taken from the widget's font.
    struct Style {
        explicit Style(const QFont& base);
        QFont header;
        QFont name;
        QFont body;
        QFont mark;
        qreal headerHeight;
        qreal bodyLineHeight;
        qreal bodyCharacterWidth;
        qreal correctionWidth;
    };
    // The colours of one drawing.
    struct Colours {
        QColor secondary;
        QColor text;
        QColor correction;
        QColor selection;
        QColor selectedText;
    };
    // Where a point of the card lies.
    enum class Area { none, correction, body };

    static constexpr qreal padding = 16;
    static constexpr qreal lineGap = 10;
    static constexpr qreal lineSpacing = 6;
    static const QString correction;

    TranscriptCardLayout(const QString& stamp, const QString& name, const QString& text);

    // A card's height at `width` without laying it out: its paragraphs' characters at the body
    // font's average width. Close enough to size the scroll range for cards never on screen.
    static qreal estimatedHeight(const Style& style, std::string_view text, qreal width);

    // Lays the card out at `width` with the marks given (positions in the header's text and in
    // the block's text) drawn as `mark`.
    void layOut(const Style& style, qreal width, const QList<QTextLayout::FormatRange>& headerMarks,
                const QList<QTextLayout::FormatRange>& bodyMarks);
    qreal width() const { return width_; }
    qreal height() const { return height_; }
    // The header's text: the time stamp, three spaces, the speaker name.
    QString headerText() const { return header_.text(); }
    QString bodyText() const { return body_.text(); }
    // Where the name starts in the header's text.
    int nameOffset() const { return nameOffset_; }
    const QList<QTextLayout::FormatRange>& headerMarks() const { return headerMarks_; }
    QList<QTextLayout::FormatRange> bodyMarks() const { return body_.formats(); }

    Area areaAt(QPointF point) const;
    // The text position nearest to `point` (the card's coordinates), clamped to the text.
    int bodyPosition(QPointF point) const;
    QRectF correctionRect() const { return correction_; }

    // Draws the card with its top left corner at `origin`; `selection` is a range of the text.
    void draw(QPainter& painter, QPointF origin, const Colours& colours, std::optional<std::pair<int, int>> selection,
              bool correctionFocused) const;

private:
    static qreal layOutLines(QTextLayout& layout, qreal width, qreal spacing);

    QTextLayout header_;
    QTextLayout body_;
    QList<QTextLayout::FormatRange> headerMarks_;
    int nameOffset_;
    qreal width_ = -1;
    qreal height_ = 0;
    qreal bodyTop_ = 0;
    QRectF correction_;
    QFont correctionFont_;
};

}  // namespace varnelo
