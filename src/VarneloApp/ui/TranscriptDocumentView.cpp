/*
 * Builds the transcript as one QTextDocument with exactly two blocks per transcript block: the
 * header line at block number 2i and the body at 2i+1. setTranscript builds it. setSearch hides
 * cards and marks hits as layout formats. setCorrectionEnabled recolours the link text, and
 * placeCorrections moves the right tab once a resize has settled. paintEvent paints the tints
 * under the text. A palette or font change rebuilds the document and applies the last search
 * again.
 */
#include "VarneloApp/ui/TranscriptDocumentView.hpp"

#include "VarneloApp/ui/MeetingTheme.hpp"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>

namespace varnelo {
namespace {

constexpr int padding = 16;
constexpr int gap = 20;
constexpr int lineGap = 10;
constexpr qreal cornerRadius = 10;
// The href prefix of each "Korrigieren"; the block index follows, for example "correct:12".
const QString correctionLink = QStringLiteral("correct:");

QString lineText(const std::string& text) {
    // Paragraphs of one block stay one line of the document, so its hits keep their places.
    return QString::fromStdString(text).replace(QLatin1Char('\n'), QChar::LineSeparator);
}

// Sizes relative to a 13-point design: with a 12-point base font, 15 points gives 12 × 15 / 13 ≈
// 13.85.
QFont scaled(const QFont& base, qreal points, QFont::Weight weight = QFont::Normal) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * points / 13.0);
    font.setWeight(weight);
    return font;
}

}  // namespace

// Each resize restarts the single-shot 100 ms timer, so placeCorrections runs only after 100 ms
// without a resize.
TranscriptDocumentView::TranscriptDocumentView(QWidget* parent) : QTextBrowser(parent), placement_(new QTimer(this)) {
    placement_->setSingleShot(true);
    placement_->setInterval(100);
    connect(placement_, &QTimer::timeout, this, &TranscriptDocumentView::placeCorrections);
    // Links are handled in anchorClicked below; otherwise the browser would try to open
    // "correct:…" as a page.
    setOpenLinks(false);
    setFrameShape(QFrame::NoFrame);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse |
                            Qt::LinksAccessibleByKeyboard);
    document()->setUndoRedoEnabled(false);
    document()->setDocumentMargin(0);
    // The cards lie on the pane's own background.
    viewport()->setAutoFillBackground(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        const QString target = link.toString();
        // Clicks are dropped while correction is off, as are links of any other kind.
        if (!correctionEnabled_ || !target.startsWith(correctionLink)) return;
        Q_EMIT correctionRequested(target.mid(correctionLink.size()).toULongLong());
    });
}

QTextBlock TranscriptDocumentView::header(std::size_t block) const {
    // The header and body lookups rely on setTranscript making exactly two blocks per card. A
    // newline inside a body would break this, which is why lineText turns newlines into line
    // separators.
    return document()->findBlockByNumber(static_cast<int>(block * 2));
}

QTextBlock TranscriptDocumentView::body(std::size_t block) const {
    return document()->findBlockByNumber(static_cast<int>(block * 2 + 1));
}

QTextCharFormat TranscriptDocumentView::correctionFormat() const {
    QTextCharFormat format;
    format.setFont(font());
    format.setForeground(MeetingTheme::colour(correctionEnabled_ ? MeetingTheme::Colour::accent
                                                                 : MeetingTheme::Colour::secondary,
                                              this));
    return format;
}

void TranscriptDocumentView::setTranscript(std::shared_ptr<const TranscriptPresentation> transcript,
                                           const std::vector<QString>& stamps) {
    transcript_ = std::move(transcript);
    // A new transcript is shown whole until the pane searches it.
    search_.reset();
    shown_.clear();
    nameOffsets_.clear();
    // The document is built apart from the one on screen and swapped in only when complete.
    auto* built = new QTextDocument(this);
    built->setUndoRedoEnabled(false);
    built->setDocumentMargin(0);
    // The first line's top margin does not count in a document: the frame holds the padding
    // above the first card and below the last.
    QTextFrameFormat frame = built->rootFrame()->frameFormat();
    frame.setTopMargin(padding);
    frame.setBottomMargin(padding);
    built->rootFrame()->setFrameFormat(frame);
    QTextCursor cursor(built);
    const QColor secondary = MeetingTheme::colour(MeetingTheme::Colour::secondary, this);
    QTextCharFormat stamp;
    stamp.setFont(font());
    stamp.setForeground(secondary);
    QTextCharFormat name = stamp;
    name.setFont(scaled(font(), 13, QFont::Medium));
    QTextCharFormat text;
    text.setFont(scaled(font(), 15));
    text.setForeground(MeetingTheme::colour(MeetingTheme::Colour::label, this));
    QTextBlockFormat headerLine;
    headerLine.setLeftMargin(padding);
    headerLine.setRightMargin(padding);
    QTextBlockFormat bodyLine = headerLine;
    // Recording the tab width here lets placeCorrections skip the work when the width has not
    // changed.
    placedTab_ = correctionTab();
    headerLine.setTabPositions({QTextOption::Tab(placedTab_, QTextOption::RightTab)});
    bodyLine.setTopMargin(lineGap);
    // Adds 6 pixels between the lines of a wrapped body.
    bodyLine.setLineHeight(6, QTextBlockFormat::LineDistanceHeight);

    const std::size_t count = transcript_ ? transcript_->blocks().size() : 0;
    nameOffsets_.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        // Only the header's top margin parts two cards: the padding below one card, the gap, the
        // padding above the next.
        headerLine.setTopMargin(index == 0 ? 0 : padding + gap + padding);
        // An empty document already holds one block, so the first header takes its format instead
        // of inserting another block, which would shift every index by one.
        if (index == 0) {
            cursor.setBlockFormat(headerLine);
        } else {
            cursor.insertBlock(headerLine);
        }
        // `stamps` needs an entry for every block. The name starts after the stamp and three
        // spaces: "12:03" gives a name offset of 8.
        const QString time = stamps[index] + QStringLiteral("   ");
        cursor.insertText(time, stamp);
        nameOffsets_.push_back(static_cast<int>(time.size()));
        cursor.insertText(QString::fromStdString(transcript_->speakerName(index)), name);
        cursor.insertText(QStringLiteral("\t"), stamp);
        QTextCharFormat correction = correctionFormat();
        correction.setAnchor(true);
        correction.setAnchorHref(correctionLink + QString::number(index));
        // The link text is 11 characters long, and setCorrectionEnabled counts back exactly that
        // many.
        cursor.insertText(QStringLiteral("Korrigieren"), correction);
        cursor.insertBlock(bodyLine, text);
        cursor.insertText(lineText(transcript_->blocks()[index].text), text);
    }
    // The document before, made here, goes with the change.
    setDocument(built);
}

// The viewport width less both paddings, at least 1: a 600-pixel viewport gives a tab at 568.
qreal TranscriptDocumentView::correctionTab() const { return std::max<qreal>(viewport()->width() - 2.0 * padding, 1); }

void TranscriptDocumentView::placeCorrections() {
    // "Korrigieren" ends at the card's right padding: a right tab at the width of the line.
    const qreal tab = correctionTab();
    if (!transcript_ || tab == placedTab_) return;
    placedTab_ = tab;
    QTextCursor cursor(document());
    // The edit block groups every tab change into one change, so the document is laid out once.
    cursor.beginEditBlock();
    for (std::size_t index = 0; index < transcript_->blocks().size(); ++index) {
        cursor.setPosition(header(index).position());
        QTextBlockFormat format = cursor.blockFormat();
        format.setTabPositions({QTextOption::Tab(tab, QTextOption::RightTab)});
        cursor.setBlockFormat(format);
    }
    cursor.endEditBlock();
}

void TranscriptDocumentView::setTints(std::vector<QColor> colours, bool tinted) {
    colours_ = std::move(colours);
    tinted_ = tinted;
    // Tints are painted, not part of the document, so a repaint is enough.
    viewport()->update();
}

QTextCharFormat TranscriptDocumentView::markFormat() const {
    QTextCharFormat format;
    QColor wash = MeetingTheme::colour(MeetingTheme::Colour::yellow, this);
    wash.setAlphaF(0.35f);
    format.setBackground(wash);
    format.setFont(scaled(font(), 13, QFont::Bold));
    return format;
}

// The marks are layout formats, not character formats, so the text and its character formats stay
// untouched. Lines without old or new marks are skipped, so they are not laid out again.
// markContentsDirty makes the document lay the line out anew.
void TranscriptDocumentView::applyMarks(const QTextBlock& line, std::vector<QTextLayout::FormatRange> formats) {
    const QList<QTextLayout::FormatRange> current = line.layout()->formats();
    if (current.isEmpty() && formats.empty()) return;
    line.layout()->setFormats(QList<QTextLayout::FormatRange>(formats.begin(), formats.end()));
    document()->markContentsDirty(line.position(), line.length());
}

void TranscriptDocumentView::setSearch(const LiveTextSearch& search, const std::vector<std::size_t>& shown) {
    search_ = search;
    shown_ = shown;
    if (!transcript_) return;
    const QTextCharFormat mark = markFormat();
    // Hit ranges are in UTF-16 units of the given text. Adding `offset` moves the name's hits
    // behind the stamp in the header line.
    const auto marksIn = [&](const std::string& text, int offset) {
        std::vector<QTextLayout::FormatRange> formats;
        if (search.isEmpty()) return formats;
        for (const UnicodeText::Range& range : search.ranges(text)) {
            formats.push_back({offset + static_cast<int>(range.utf16Begin),
                               static_cast<int>(range.utf16End - range.utf16Begin), mark});
        }
        return formats;
    };
    // One iterator walks `shown` alongside the blocks, so `shown` must be ascending. For shown {1,
    // 3} and blocks 0 to 3, only cards 1 and 3 stay visible.
    auto next = shown.begin();
    for (std::size_t index = 0; index < transcript_->blocks().size(); ++index) {
        const bool show = next != shown.end() && *next == index;
        if (show) ++next;
        QTextBlock top = header(index);
        QTextBlock bottom = body(index);
        // Visibility changes only when it differs, and both blocks are marked dirty so the layout
        // closes or opens the gap.
        if (top.isVisible() != show) {
            top.setVisible(show);
            bottom.setVisible(show);
            document()->markContentsDirty(top.position(), top.length() + bottom.length());
        }
        // A hidden card gets empty formats, so its old marks are cleared.
        applyMarks(top, show ? marksIn(transcript_->speakerName(index), nameOffsets_[index])
                             : std::vector<QTextLayout::FormatRange>{});
        applyMarks(bottom, show ? marksIn(transcript_->blocks()[index].text, 0) : std::vector<QTextLayout::FormatRange>{});
    }
    viewport()->update();
}

void TranscriptDocumentView::setCorrectionEnabled(bool enabled) {
    if (enabled == correctionEnabled_) return;
    correctionEnabled_ = enabled;
    if (!transcript_) return;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (std::size_t index = 0; index < transcript_->blocks().size(); ++index) {
        const QTextBlock line = header(index);
        // A block's length counts its separator, so its last character sits at length − 1. For
        // "12:03   Anna\tKorrigieren" (24 characters, length 25), the selection runs from position
        // 13 to 24: exactly "Korrigieren".
        cursor.setPosition(line.position() + line.length() - 1 - 11);
        cursor.setPosition(line.position() + line.length() - 1, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        // Only the foreground is merged, so the anchor and font of the link stay.
        format.setForeground(correctionFormat().foreground());
        cursor.mergeCharFormat(format);
    }
    cursor.endEditBlock();
}

bool TranscriptDocumentView::isShown(std::size_t block) const { return header(block).isVisible(); }

std::vector<std::pair<int, int>> TranscriptDocumentView::marks(std::size_t block, bool headerLine) const {
    std::vector<std::pair<int, int>> result;
    const QTextBlock line = headerLine ? header(block) : body(block);
    // Reports the layout formats that applyMarks set, as (start, length) pairs.
    for (const QTextLayout::FormatRange& range : line.layout()->formats()) result.emplace_back(range.start, range.length);
    return result;
}

QString TranscriptDocumentView::headerText(std::size_t block) const { return header(block).text(); }

QString TranscriptDocumentView::bodyText(std::size_t block) const { return body(block).text(); }

void TranscriptDocumentView::paintCards(QPainter& painter, const QRect& area) {
    if (!tinted_ || !transcript_) return;
    const QAbstractTextDocumentLayout* layout = document()->documentLayout();
    const qreal scroll = verticalScrollBar()->value();
    // Finds the block at the top of the exposed area in document coordinates. A failed hit test
    // (-1) counts as the first block, and halving the block number gives the card index.
    const int first = layout->hitTest(QPointF(padding, area.top() + scroll), Qt::FuzzyHit);
    std::size_t index = static_cast<std::size_t>(std::max(0, document()->findBlock(std::max(0, first)).blockNumber())) / 2;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Stops at whichever runs out first, the blocks or the colours.
    for (; index < transcript_->blocks().size() && index < colours_.size(); ++index) {
        const QTextBlock top = header(index);
        if (!top.isVisible()) continue;
        const QTextBlock bottom = body(index);
        const QRectF headerRect = layout->blockBoundingRect(top);
        const QRectF bodyRect = layout->blockBoundingRect(bottom);
        // The laid-out lines, without their margins, padded all round.
        const qreal cardTop = headerRect.top() - padding - scroll;
        // Cards lie in document order, so once one starts below the exposed area, all later ones
        // do too.
        if (cardTop > area.bottom()) break;
        const QRectF card(0, cardTop, viewport()->width(), bodyRect.bottom() + padding - scroll - cardTop);
        QColor tint = colours_[index];
        // Tints are stronger in a dark scheme (0.2) than in a light one (0.12).
        tint.setAlphaF(MeetingTheme::schemeOf(palette()) == ColorScheme::dark ? 0.2f : 0.12f);
        painter.setBrush(tint);
        painter.drawRoundedRect(card, cornerRadius, cornerRadius);
    }
}

void TranscriptDocumentView::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(viewport());
        paintCards(painter, event->rect());
    }
    QTextBrowser::paintEvent(event);
}

void TranscriptDocumentView::resizeEvent(QResizeEvent* event) {
    QTextBrowser::resizeEvent(event);
    // Once the size has settled, not at every step of a drag.
    placement_->start();
}

void TranscriptDocumentView::changeEvent(QEvent* event) {
    QTextBrowser::changeEvent(event);
    // Colours and fonts are part of the document: a new scheme or font needs a new one.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) && transcript_) {
        std::vector<QString> stamps;
        for (std::size_t index = 0; index < transcript_->blocks().size(); ++index) {
            // Recovers each time stamp from its header: a name offset of 8 less the three spaces
            // gives "12:03".
            stamps.push_back(headerText(index).left(nameOffsets_[index] - 3));
        }
        // Copies are needed because setTranscript resets search_ and clears shown_.
        const auto search = search_;
        const auto shown = shown_;
        setTranscript(transcript_, stamps);
        if (search) setSearch(*search, shown);
    }
}

}  // namespace varnelo
