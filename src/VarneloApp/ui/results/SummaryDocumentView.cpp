/*
 * Renders summary sections into the browser's text document and keeps a table of where each
 * point's source link lies. `show` stores the sections and the query and calls `build`. `build`
 * clears the document, writes headings, notes and points in the current scheme's colours, marks
 * search hits through `insert` and records each link's start and length. `paintEvent` rebuilds
 * whenever the palette's scheme differs from the one drawn. Clicked anchors and `openSource` both
 * go through `openPoint`, which emits `sourcesRequested` with the point. The view keeps its height
 * equal to the document's and installs its own accessible interface.
 */
#include "VarneloApp/ui/results/SummaryDocumentView.hpp"

#include "MeetingCore/LiveTextSearch.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/results/SummaryDocumentAccessible.hpp"
#include "VarneloApp/ui/parts/SymbolImage.hpp"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace varnelo {
namespace {

// Link targets take the form "source:<section>:<point>", for example "source:1:2".
const QString sourceLink = QStringLiteral("source:");
// The same name registers the symbol's image in `build` and refers to it from each inserted image.
const QUrl quoteSymbol(QStringLiteral("symbol:text.quote"));

QTextCharFormat textFormat(MeetingTheme::TextStyle style, const QColor& colour, QFont::Weight weight = QFont::Normal) {
    QTextCharFormat format;
    format.setFont(MeetingTheme::font(style, QApplication::font(), weight));
    format.setForeground(colour);
    return format;
}

QTextBlockFormat spaced(qreal above) {
    QTextBlockFormat format;
    format.setTopMargin(above);
    return format;
}

}  // namespace

SummaryDocumentView::SummaryDocumentView(QWidget* parent) : QTextBrowser(parent) {
    // With link opening off the browser does not navigate; clicks arrive only through
    // `anchorClicked`.
    setOpenLinks(false);
    setFrameShape(QFrame::NoFrame);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse |
                            Qt::LinksAccessibleByKeyboard);
    setAccessibleName(QStringLiteral("Zusammenfassung"));
    SummaryDocumentAccessible::install(this);
    // Each `build` clears the document and refills it, so there is no edit history worth keeping.
    document()->setUndoRedoEnabled(false);
    document()->setDocumentMargin(0);
    // The pane shows through; the palette stays the window's, so the scheme is read from it.
    viewport()->setAutoFillBackground(false);
    // As tall as its text: the meeting's page scrolls, not the summary inside it.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A fixed vertical policy together with the height set on size changes keeps the layout from
    // stretching or squeezing the text.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is the document's rounded up, plus the frame on both sides: a document 412.3 high
    // gives 413 plus twice the frame width.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this](const QSizeF& size) { setFixedHeight(static_cast<int>(std::ceil(size.height())) + 2 * frameWidth()); });
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        // "source:1:2" loses its prefix and splits into "1" and "2"; a link without the prefix, or
        // with another number of parts, is ignored.
        const QStringList place = link.toString().mid(sourceLink.size()).split(QLatin1Char(':'));
        if (!link.toString().startsWith(sourceLink) || place.size() != 2) return;
        openPoint(static_cast<std::size_t>(place[0].toULongLong()), static_cast<std::size_t>(place[1].toULongLong()));
    });
}

void SummaryDocumentView::openPoint(std::size_t section, std::size_t point) {
    // Indices outside the current sections emit nothing.
    if (section < sections_.size() && point < sections_[section].points.size()) {
        Q_EMIT sourcesRequested(sections_[section].points[point]);
    }
}

QString SummaryDocumentView::sourceText(std::size_t source) const {
    if (source >= sources_.size()) return {};
    const SourceLink& link = sources_[source];
    // `sources_` is filled from `sections_` in the same `build`, so its section and point indices
    // refer to the sections shown.
    return QString::fromStdString(sections_[link.section].points[link.point].source);
}

QRect SummaryDocumentView::sourceArea(std::size_t source) const {
    if (source >= sources_.size()) return {};
    const SourceLink& link = sources_[source];
    // A link that wraps covers the lines from its first character to its last.
    return characterArea(link.start).united(characterArea(link.start + link.length - 1));
}

void SummaryDocumentView::openSource(std::size_t source) {
    if (source < sources_.size()) openPoint(sources_[source].section, sources_[source].point);
}

QRect SummaryDocumentView::characterArea(int position) const {
    // A position outside the document gives an invalid block and so an empty rect.
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid() || block.layout() == nullptr) return {};
    const int inBlock = position - block.position();
    const QTextLine line = block.layout()->lineForTextPosition(inBlock);
    if (!line.isValid()) return {};
    // The block's rect is in document coordinates; subtracting the scroll values brings it into
    // the viewport.
    const QPointF origin = document()->documentLayout()->blockBoundingRect(block).topLeft() -
                           QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // The width runs from this character's x to the next one's and is at least 1, so a caret
    // position with left = right = 40.0 still gives a rect 1 wide.
    const qreal left = line.cursorToX(inBlock), right = line.cursorToX(inBlock + 1);
    return QRectF(origin.x() + left, origin.y() + line.y(), std::max(right - left, 1.0), line.height()).toAlignedRect();
}

void SummaryDocumentView::show(std::vector<SummaryContent::Section> sections, const std::string& query) {
    sections_ = std::move(sections);
    // `show` always rebuilds, even for unchanged sections, so a new query is marked at once.
    query_ = query;
    build();
}

void SummaryDocumentView::paintEvent(QPaintEvent* event) {
    // The colours are part of the document: after a change of the appearance it is built again
    // in the new scheme's colours before it is drawn.
    if (MeetingTheme::schemeOf(palette()) != drawnIn_) build();
    QTextBrowser::paintEvent(event);
}

void SummaryDocumentView::insert(QTextCursor& cursor, const std::string& text, const QTextCharFormat& format) {
    // Hit ranges are UTF-16 offsets into `text`, so they are shifted by the insertion start: with
    // start 100, range 4..9 marks 104..109.
    const int start = cursor.position();
    cursor.insertText(QString::fromStdString(text), format);
    const LiveTextSearch search(query_);
    if (search.isEmpty()) return;
    QTextCharFormat mark = MeetingTheme::searchMark(this);
    // `marks()` recognises a mark by bold weight together with a background brush, so this weight
    // is part of what identifies it; DemiBold headings never count.
    mark.setFontWeight(QFont::Bold);
    for (const UnicodeText::Range& range : search.ranges(text)) {
        QTextCursor marked(document());
        marked.setPosition(start + static_cast<int>(range.utf16Begin));
        marked.setPosition(start + static_cast<int>(range.utf16End), QTextCursor::KeepAnchor);
        // Merging adds only the mark's properties, so a source text keeps its anchor and tooltip
        // under the mark.
        marked.mergeCharFormat(mark);
    }
    // Marking used a separate cursor; `build` always writes at the end of the document, so that is
    // where the next text goes.
    cursor.movePosition(QTextCursor::End);
}

void SummaryDocumentView::build() {
    // Recorded first so that `paintEvent` compares against the scheme this document is drawn in.
    drawnIn_ = MeetingTheme::schemeOf(palette());
    document()->clear();
    // Link indices start again with each build and follow the order of insertion.
    sources_.clear();
    const QColor label = MeetingTheme::colour(MeetingTheme::Colour::label, this);
    const QColor secondary = MeetingTheme::colour(MeetingTheme::Colour::secondary, this);
    // The quote symbol is drawn again in the current scheme's secondary colour and at the screen's
    // pixel ratio on every build.
    document()->addResource(QTextDocument::ImageResource, quoteSymbol,
                            SymbolImage::pixmap(Symbol::textQuote, 14, secondary, devicePixelRatioF()).toImage());
    const QTextCharFormat heading = textFormat(MeetingTheme::TextStyle::headline, label, QFont::DemiBold);
    const QTextCharFormat body = textFormat(MeetingTheme::TextStyle::body, label);
    const QTextCharFormat note = textFormat(MeetingTheme::TextStyle::callout, secondary);

    QTextCursor cursor(document());
    for (std::size_t section = 0; section < sections_.size(); ++section) {
        const SummaryContent::Section& shown = sections_[section];
        // The first heading goes into the document's initial block; later sections open a block 22
        // above.
        if (section > 0) cursor.insertBlock(spaced(22));
        cursor.insertText(QString::fromStdString(shown.heading), heading);
        if (shown.saysNothingBacked) {
            cursor.insertBlock(spaced(12));
            cursor.insertText(QString(SummaryContent::nothingBacked.data()), note);
        }
        for (std::size_t index = 0; index < shown.points.size(); ++index) {
            const SummaryContent::Point& point = shown.points[index];
            cursor.insertBlock(spaced(12));
            insert(cursor, point.text, body);
            if (point.responsibility) {
                cursor.insertBlock(spaced(8));
                insert(cursor, *point.responsibility, note);
            }
            cursor.insertBlock(spaced(8));
            QTextImageFormat symbol;
            symbol.setName(quoteSymbol.toString());
            symbol.setWidth(14);
            symbol.setHeight(14);
            symbol.setVerticalAlignment(QTextCharFormat::AlignMiddle);
            cursor.insertImage(symbol);
            cursor.insertText(QStringLiteral(" "), note);
            QTextCharFormat link = note;
            link.setAnchor(true);
            // Section 1, point 2 gives "source:1:2", which the handler in the constructor parses
            // back.
            link.setAnchorHref(sourceLink + QString::number(section) + QLatin1Char(':') + QString::number(index));
            link.setToolTip(QStringLiteral("Quellenstelle anzeigen"));
            // The link's start is taken before its text goes in, so its length is the whole source
            // text: text inserted from 250 to 280 gives length 30.
            const int start = cursor.position();
            insert(cursor, point.source, link);
            sources_.push_back({section, index, start, cursor.position() - start});
        }
    }
}

std::vector<std::pair<int, int>> SummaryDocumentView::marks() const {
    std::vector<std::pair<int, int>> found;
    // The walk goes fragment by fragment, and a fragment is a run of one format, so two hits that
    // touch and share a format come back as one pair.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            if (piece.charFormat().fontWeight() == QFont::Bold && piece.charFormat().background().style() != Qt::NoBrush) {
                found.emplace_back(piece.position(), piece.length());
            }
        }
    }
    return found;
}

}  // namespace varnelo
