/*
 * Draws a transcript as a scrolling column of cards, one for each listed block. estimateHeights
 * first gives every block a guessed height. placeCards then stacks the listed blocks into tops_,
 * with cardGap between them. Only the cards that meet the viewport are laid out through card(),
 * and their exact heights replace the guesses and cause a new placement. generation_ is raised by
 * every transcript, search, style and palette change, and together with the width it tells card()
 * when a cached layout is stale. The mouse and key handlers turn points into cards through hitAt
 * to drive selection, the current card and correction presses.
 */
#include "VarneloApp/ui/results/TranscriptBlockList.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/results/TranscriptBlockListAccessible.hpp"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace varnelo {
namespace {

// Laid-out cards kept beyond those on screen before the ones out of view are let go.
constexpr std::size_t keptCards = 400;

// Each '\n' becomes exactly one U+2028, so the UTF-16 length stays the same and the search's
// UTF-16 offsets still index this QString.
QString lineText(const std::string& text) {
    // A block's paragraphs stay one text, so its hits keep their places.
    return QString::fromStdString(text).replace(QLatin1Char('\n'), QChar::LineSeparator);
}

// This reverses lineText, so copied and spoken text has ordinary newlines again.
QString plainText(QString text) { return text.replace(QChar::LineSeparator, QLatin1Char('\n')); }

}  // namespace

TranscriptBlockList::TranscriptBlockList(QWidget* parent) : QAbstractScrollArea(parent) {
    // install registers the accessibility factory only on the first call, however many lists are
    // built.
    TranscriptBlockListAccessible::install();
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // Cards are always laid out to the viewport width, so there is never anything to scroll
    // sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The cards lie on the pane's own background.
    viewport()->setAutoFillBackground(false);
    // Tracking lets mouseMoveEvent run without a pressed button, so the cursor can change over
    // text and over "Korrigieren".
    viewport()->setMouseTracking(true);
    // restyle creates style_, which estimateHeights and card dereference. With no transcript yet,
    // blockCount is 0 and nothing is estimated.
    restyle();
}

TranscriptBlockList::~TranscriptBlockList() = default;

void TranscriptBlockList::setTranscript(std::shared_ptr<const TranscriptPresentation> transcript,
                                        std::vector<QString> stamps) {
    // A reload while processing runs brings a new transcript every few seconds: the reader stays
    // at the block they were reading.
    const std::optional<Place> place = readingPlace();
    // The anchor is taken from the old transcript before it is replaced. It is kept as a block id
    // because the block's index may differ in the new transcript.
    const std::optional<Uuid> anchor = place ? std::optional(transcript_->blocks()[place->block].id()) : std::nullopt;
    transcript_ = std::move(transcript);
    stamps_ = std::move(stamps);
    const std::size_t count = blockCount();
    // Every cached layout belongs to the old text, so all of them are dropped and laidOut_ is
    // reset to match.
    cards_.clear();
    cards_.resize(count);
    laidOut_ = 0;
    shown_.resize(count);
    // Every block is listed until a search is set again.
    for (std::size_t block = 0; block < count; ++block) shown_[block] = block;
    search_ = LiveTextSearch("");
    selection_.reset();
    pressedCorrection_.reset();
    current_.reset();
    ++generation_;
    estimateHeights();
    placeCards();
    // The view starts at the top. It only moves to the anchor if a block with the same id still
    // exists.
    verticalScrollBar()->setValue(0);
    if (anchor) {
        const auto& blocks = transcript_->blocks();
        const auto same = std::find_if(blocks.begin(), blocks.end(), [&](const TranscriptBlock& block) {
            return block.id() == *anchor;
        });
        if (same != blocks.end()) keepBlockInView(static_cast<std::size_t>(same - blocks.begin()), place->offset);
    }
    viewport()->update();
}

void TranscriptBlockList::setTints(std::vector<QColor> colours, bool tinted) {
    colours_ = std::move(colours);
    tinted_ = tinted;
    viewport()->update();
}

void TranscriptBlockList::setSearch(const LiveTextSearch& search, const std::vector<std::size_t>& shown) {
    const std::optional<Place> place = readingPlace();
    search_ = search;
    // shown_ must be ascending and without duplicates, because positionOf relies on a binary
    // search over it.
    shown_ = shown;
    ++generation_;
    if (selection_ && !isShown(selection_->block)) selection_.reset();
    // Positions change with the listing, so the current card is dropped.
    current_.reset();
    placeCards();
    verticalScrollBar()->setValue(0);
    // The reader stays where they were while that block is still listed.
    if (place && isShown(place->block)) keepBlockInView(place->block, place->offset);
    viewport()->update();
}

void TranscriptBlockList::setCorrectionEnabled(bool enabled) {
    if (enabled == correctionEnabled_) return;
    correctionEnabled_ = enabled;
    viewport()->update();
}

bool TranscriptBlockList::isShown(std::size_t block) const { return positionOf(block).has_value(); }

std::optional<std::size_t> TranscriptBlockList::positionOf(std::size_t block) const {
    // Here is an example with shown_ {2, 5, 9}. Block 5 gives position 1. Block 4 finds 5, which
    // differs, so it gives nullopt.
    const auto found = std::lower_bound(shown_.begin(), shown_.end(), block);
    if (found == shown_.end() || *found != block) return std::nullopt;
    return static_cast<std::size_t>(found - shown_.begin());
}

std::vector<std::pair<int, int>> TranscriptBlockList::marks(std::size_t block, bool header) const {
    std::vector<std::pair<int, int>> result;
    if (!isShown(block)) return result;
    // card may lay the block out first; the marks come from that layout.
    const TranscriptCardLayout& laid = card(block);
    for (const QTextLayout::FormatRange& range : header ? laid.headerMarks() : laid.bodyMarks()) {
        result.emplace_back(range.start, range.length);
    }
    return result;
}

QString TranscriptBlockList::headerText(std::size_t block) const {
    // The header is the stamp, then three spaces, then the speaker's name. That layout is why
    // marksIn offsets the name's hits by nameOffset.
    return stamps_[block] + QStringLiteral("   ") + QString::fromStdString(transcript_->speakerName(block));
}

QString TranscriptBlockList::bodyText(std::size_t block) const { return lineText(transcript_->blocks()[block].text); }

QString TranscriptBlockList::shownText() const {
    QStringList cards;
    for (const std::size_t block : shown_) {
        cards.push_back(headerText(block) + QLatin1Char('\n') + plainText(bodyText(block)));
    }
    return cards.join(QStringLiteral("\n\n"));
}

QString TranscriptBlockList::selectedText() const {
    if (!selection_ || selection_->anchor == selection_->cursor) return {};
    // A backward drag leaves the cursor before the anchor. For example, anchor 10 and cursor 4
    // give mid(4, 6).
    const int from = std::min(selection_->anchor, selection_->cursor);
    return plainText(bodyText(selection_->block).mid(from, std::abs(selection_->cursor - selection_->anchor)));
}

QRect TranscriptBlockList::revealBlock(std::size_t block) {
    const auto position = positionOf(block);
    if (!position) return {};
    // makeCurrent scrolls the card into view and lays it out, so the heights_ used next are exact.
    makeCurrent(*position);
    const QRectF area(0, tops_[*position] - viewTop(), width_, heights_[block]);
    return area.toAlignedRect();
}

std::vector<std::size_t> TranscriptBlockList::blocksOnScreen() const {
    std::vector<std::size_t> blocks;
    const qreal bottom = viewTop() + viewport()->height();
    // The loop stops at the first card whose top lies at or below the viewport's bottom edge.
    for (std::size_t position = firstVisible(); position < shown_.size() && tops_[position] < bottom; ++position) {
        blocks.push_back(shown_[position]);
    }
    return blocks;
}

QRect TranscriptBlockList::correctionArea(std::size_t block) const {
    const auto position = positionOf(block);
    if (!position) return {};
    // The correction rect is relative to the card, so it is shifted by the card's top minus the
    // scroll offset.
    return card(block).correctionRect().translated(0, tops_[*position] - viewTop()).toAlignedRect();
}

void TranscriptBlockList::pressCorrection(std::size_t block) {
    // Nothing is emitted while correction is disabled or when the block is hidden by the search.
    if (correctionEnabled_ && isShown(block)) Q_EMIT correctionRequested(block);
}

std::optional<std::size_t> TranscriptBlockList::blockAt(QPoint point) const {
    const auto hit = hitAt(point);
    if (!hit) return std::nullopt;
    return shown_[hit->position];
}

TranscriptCardLayout& TranscriptBlockList::card(std::size_t block) const {
    // cards_ and heights_ are mutable, so that const queries such as marks and hitAt can still lay
    // cards out on demand.
    Card& entry = cards_[block];
    if (!entry.layout) {
        entry.layout = std::make_unique<TranscriptCardLayout>(
            stamps_[block], QString::fromStdString(transcript_->speakerName(block)), bodyText(block));
        // generation_ starts at 1 and only grows, so 0 makes sure a new layout is laid out just
        // below.
        entry.generation = 0;
        ++laidOut_;
    }
    if (entry.generation != generation_ || entry.layout->width() != width_) {
        // Marks are computed only while a search is active; otherwise both lists are empty.
        const bool marked = !search_.isEmpty();
        entry.layout->layOut(*style_, width_,
                             marked ? marksIn(transcript_->speakerName(block), entry.layout->nameOffset())
                                    : QList<QTextLayout::FormatRange>{},
                             marked ? marksIn(transcript_->blocks()[block].text, 0) : QList<QTextLayout::FormatRange>{});
        entry.generation = generation_;
        // Only a real change sets heightsChanged_. layOutVisible uses it to decide whether to
        // place the cards again.
        if (heights_[block] != entry.layout->height()) {
            heights_[block] = entry.layout->height();
            heightsChanged_ = true;
        }
    }
    return *entry.layout;
}

QList<QTextLayout::FormatRange> TranscriptBlockList::marksIn(const std::string& text, int offset) const {
    QTextCharFormat mark = MeetingTheme::searchMark(this);
    mark.setFont(style_->mark);
    QList<QTextLayout::FormatRange> formats;
    for (const UnicodeText::Range& range : search_.ranges(text)) {
        // Search ranges are UTF-16 offsets into the raw text. offset moves them into the header
        // line when needed.
        formats.push_back({offset + static_cast<int>(range.utf16Begin),
                           static_cast<int>(range.utf16End - range.utf16Begin), mark});
    }
    return formats;
}

void TranscriptBlockList::restyle() {
    style_.emplace(font());
    // One arrow step scrolls two body lines. For example, a line height of 18.5 gives ceil(37.0) =
    // 37 pixels.
    verticalScrollBar()->setSingleStep(static_cast<int>(std::ceil(style_->bodyLineHeight * 2)));
    ++generation_;
    estimateHeights();
    placeCards();
    viewport()->update();
}

void TranscriptBlockList::estimateHeights() {
    width_ = viewport()->width();
    heights_.resize(blockCount());
    for (std::size_t block = 0; block < blockCount(); ++block) {
        // Every block is estimated, listed or not, so a later search can place cards without
        // estimating again.
        heights_[block] = TranscriptCardLayout::estimatedHeight(*style_, transcript_->blocks()[block].text, width_);
    }
}

void TranscriptBlockList::placeCards() {
    tops_.resize(shown_.size());
    qreal top = 0;
    for (std::size_t position = 0; position < shown_.size(); ++position) {
        // For example, heights 100 and 50 give tops 0 and 120, and top ends at 190.
        tops_[position] = top;
        top += heights_[shown_[position]] + cardGap;
    }
    // The gap after the last card is not content. In that example the content height is 170.
    const qreal content = shown_.empty() ? 0 : top - cardGap;
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // With a viewport 100 high, 170 of content gives the range 0 to 70. Content shorter than the
    // viewport gives 0 to 0.
    bar->setRange(0, std::max(0, static_cast<int>(std::ceil(content)) - viewport()->height()));
}

void TranscriptBlockList::layOutVisible() {
    if (!transcript_) return;
    // Exact heights only change the cards from the first one on screen downwards, so what the
    // reader sees at the top stays in place; a few rounds settle the cards that move into view.
    for (int round = 0; round < 4; ++round) {
        heightsChanged_ = false;
        const qreal bottom = viewTop() + viewport()->height();
        for (std::size_t position = firstVisible(); position < shown_.size() && tops_[position] < bottom; ++position) {
            card(shown_[position]);
        }
        if (!heightsChanged_) break;
        placeCards();
    }
    // Layouts are let go only once more than keptCards exist.
    if (laidOut_ > keptCards) forgetHiddenCards();
}

void TranscriptBlockList::forgetHiddenCards() {
    const qreal bottom = viewTop() + viewport()->height();
    std::size_t from = firstVisible();
    std::size_t to = from;
    while (to < shown_.size() && tops_[to] < bottom) ++to;
    for (std::size_t block = 0; block < cards_.size(); ++block) {
        // Kept blocks are judged by block index, so hidden blocks that lie between the first and
        // last visible ones keep their layouts too.
        const bool visible = from < to && block >= shown_[from] && block <= shown_[to - 1];
        if (!visible && cards_[block].layout) {
            cards_[block].layout.reset();
            --laidOut_;
        }
    }
}

std::size_t TranscriptBlockList::firstVisible() const {
    // For example, with tops {0, 120, 190} and viewTop 130, upper_bound finds index 2, so the
    // result is card 1. A viewTop of exactly 120 also gives 1.
    const auto after = std::upper_bound(tops_.begin(), tops_.end(), viewTop());
    return after == tops_.begin() ? 0 : static_cast<std::size_t>(after - tops_.begin()) - 1;
}

qreal TranscriptBlockList::viewTop() const { return verticalScrollBar()->value(); }

std::optional<TranscriptBlockList::Place> TranscriptBlockList::readingPlace() const {
    if (!transcript_ || shown_.empty()) return std::nullopt;
    const std::size_t first = firstVisible();
    // With the tops above, viewTop 130 gives the place (shown_[1], 10).
    return Place{shown_[first], viewTop() - tops_[first]};
}

void TranscriptBlockList::keepBlockInView(std::size_t block, qreal offset) {
    const auto position = positionOf(block);
    if (position) verticalScrollBar()->setValue(static_cast<int>(std::lround(tops_[*position] + offset)));
}

std::optional<TranscriptBlockList::Hit> TranscriptBlockList::hitAt(QPointF point) const {
    if (shown_.empty()) return std::nullopt;
    const qreal y = point.y() + viewTop();
    const auto after = std::upper_bound(tops_.begin(), tops_.end(), y);
    // A point above the first card's top hits nothing.
    if (after == tops_.begin()) return std::nullopt;
    const auto position = static_cast<std::size_t>(after - tops_.begin()) - 1;
    const TranscriptCardLayout& laid = card(shown_[position]);
    const QPointF inCard(point.x(), y - tops_[position]);
    // A point in the gap below a card, or below the last card, hits nothing.
    if (inCard.y() > laid.height()) return std::nullopt;
    return Hit{position, inCard, laid.areaAt(inCard)};
}

void TranscriptBlockList::paintEvent(QPaintEvent*) {
    if (!transcript_) return;
    // Laying out first means the tops and heights used for drawing are exact for what is on
    // screen.
    layOutVisible();
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    // The tint is stronger in the dark scheme: alpha 0.2 there, 0.12 otherwise.
    const qreal opacity = MeetingTheme::schemeOf(palette()) == ColorScheme::dark ? 0.2 : 0.12;
    const TranscriptCardLayout::Colours colours{
        MeetingTheme::colour(MeetingTheme::Colour::secondary, this),
        MeetingTheme::colour(MeetingTheme::Colour::label, this),
        MeetingTheme::colour(correctionEnabled_ ? MeetingTheme::Colour::accent : MeetingTheme::Colour::secondary, this),
        palette().color(QPalette::Highlight),
        palette().color(QPalette::HighlightedText),
    };
    const qreal top = viewTop();
    const qreal bottom = top + viewport()->height();
    for (std::size_t position = firstVisible(); position < shown_.size() && tops_[position] < bottom; ++position) {
        const std::size_t block = shown_[position];
        const QPointF origin(0, tops_[position] - top);
        // A block without an entry in colours_ is drawn without a tint.
        if (tinted_ && block < colours_.size()) {
            QColor tint = colours_[block];
            tint.setAlphaF(static_cast<float>(opacity));
            painter.setPen(Qt::NoPen);
            painter.setBrush(tint);
            painter.drawRoundedRect(QRectF(origin, QSizeF(width_, heights_[block])), cornerRadius, cornerRadius);
        }
        std::optional<std::pair<int, int>> selected;
        // The anchor and cursor are passed unordered, so the card gets them exactly as dragged.
        if (selection_ && selection_->block == block) selected = std::pair(selection_->anchor, selection_->cursor);
        card(block).draw(painter, origin, colours, selected,
                         hasFocus() && correctionEnabled_ && current_ == position);
    }
}

void TranscriptBlockList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // With an unchanged width, every height still holds. Only the viewport height, and with it the
    // scroll range, may differ.
    if (viewport()->width() == width_) {
        placeCards();
        return;
    }
    const std::optional<Place> place = readingPlace();
    // The reading place is kept as a fraction of the card. For example, offset 30 in a card 120
    // high is 0.25, which becomes 50 if the card's new estimate is 200. max avoids dividing by a
    // zero height.
    const qreal share = place ? place->offset / std::max<qreal>(heights_[place->block], 1) : 0;
    estimateHeights();
    placeCards();
    if (place) keepBlockInView(place->block, share * heights_[place->block]);
}

void TranscriptBlockList::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) restyle();
    if (event->type() == QEvent::PaletteChange) {
        // The marks' colour belongs to the scheme.
        ++generation_;
        viewport()->update();
    }
}

void TranscriptBlockList::scrollContentsBy(int, int) {
    // Cards coming into view may change height: the whole view is drawn again, never shifted.
    viewport()->update();
}

void TranscriptBlockList::makeCurrent(std::size_t position) {
    current_ = position;
    // The card's exact height is known once it is laid out on screen, which may move it again.
    for (int round = 0; round < 3; ++round) {
        const qreal top = tops_[position];
        const qreal height = heights_[shown_[position]];
        const qreal shownTop = viewTop();
        // A card taller than the viewport is shown from its top. A card above the view is also
        // scrolled to its top.
        if (top < shownTop || height > viewport()->height()) {
            verticalScrollBar()->setValue(static_cast<int>(top));
        } else if (top + height > shownTop + viewport()->height()) {
            // ceil makes the card's bottom edge fall fully inside the viewport.
            verticalScrollBar()->setValue(static_cast<int>(std::ceil(top + height - viewport()->height())));
        }
        // The loop stops once a later round moved nothing. Round 0 always lays out, since the
        // scroll may have brought new cards into view.
        if (viewTop() == shownTop && round > 0) break;
        layOutVisible();
    }
    viewport()->update();
}

void TranscriptBlockList::mousePressEvent(QMouseEvent* event) {
    // Any press, with any button, clears the selection and a pending correction press.
    selection_.reset();
    pressedCorrection_.reset();
    const auto hit = hitAt(event->position());
    if (event->button() == Qt::LeftButton && hit) {
        const std::size_t block = shown_[hit->position];
        current_ = hit->position;
        if (hit->area == TranscriptCardLayout::Area::correction && correctionEnabled_) {
            // The correction fires only on release, and only if the press and release fall on the
            // same block's "Korrigieren".
            pressedCorrection_ = block;
        } else if (hit->area == TranscriptCardLayout::Area::body) {
            // A press in the text starts an empty selection at that character.
            const int at = card(block).bodyPosition(hit->inCard);
            selection_ = Selection{block, at, at};
            selecting_ = true;
        }
    }
    viewport()->update();
}

void TranscriptBlockList::mouseMoveEvent(QMouseEvent* event) {
    if (selecting_ && selection_) {
        if (const auto position = positionOf(selection_->block)) {
            // While dragging, the point is measured against the selected card even outside it, so
            // bodyPosition clamps it to that card's text.
            const QPointF inCard(event->position().x(), event->position().y() + viewTop() - tops_[*position]);
            selection_->cursor = card(selection_->block).bodyPosition(inCard);
            viewport()->update();
        }
        return;
    }
    const auto hit = hitAt(event->position());
    const auto area = hit ? hit->area : TranscriptCardLayout::Area::none;
    if (area == TranscriptCardLayout::Area::body) {
        viewport()->setCursor(Qt::IBeamCursor);
    } else if (area == TranscriptCardLayout::Area::correction && correctionEnabled_) {
        viewport()->setCursor(Qt::PointingHandCursor);
    } else {
        viewport()->unsetCursor();
    }
}

void TranscriptBlockList::mouseReleaseEvent(QMouseEvent* event) {
    selecting_ = false;
    if (pressedCorrection_) {
        const std::size_t pressed = *pressedCorrection_;
        pressedCorrection_.reset();
        const auto hit = hitAt(event->position());
        // Releasing elsewhere cancels the press without emitting anything.
        if (hit && hit->area == TranscriptCardLayout::Area::correction && shown_[hit->position] == pressed) {
            pressCorrection(pressed);
        }
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Where the platform has a primary selection, as X11 does, a finished selection is placed
    // there as well.
    if (clipboard->supportsSelection() && !selectedText().isEmpty()) {
        clipboard->setText(selectedText(), QClipboard::Selection);
    }
}

void TranscriptBlockList::mouseDoubleClickEvent(QMouseEvent* event) {
    const auto hit = hitAt(event->position());
    // A double click outside the text acts as a single press.
    if (event->button() != Qt::LeftButton || !hit || hit->area != TranscriptCardLayout::Area::body) {
        mousePressEvent(event);
        return;
    }
    const std::size_t block = shown_[hit->position];
    const QString text = bodyText(block);
    const int at = card(block).bodyPosition(hit->inCard);
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    words.setPosition(at);
    // The selection widens to the word around the clicked character. For example, in "Hallo Welt"
    // a click at 8 finds the boundaries 6 and 10 and selects "Welt". A click at 6 keeps 6, because
    // a word starts there.
    const bool starts = words.isAtBoundary() && (words.boundaryReasons() & QTextBoundaryFinder::StartOfItem);
    const qsizetype from = starts ? at : words.toPreviousBoundary();
    words.setPosition(at);
    const qsizetype to = words.toNextBoundary();
    selection_ = Selection{block, static_cast<int>(std::max<qsizetype>(from, 0)),
                           static_cast<int>(to < 0 ? text.size() : to)};
    selecting_ = false;
    viewport()->update();
}

void TranscriptBlockList::keyPressEvent(QKeyEvent* event) {
    // Copy is handled before the empty check, so it works even when the search hides every card.
    if (event == QKeySequence::Copy) {
        copySelection();
        return;
    }
    if (shown_.empty()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // With no current card, the first card on screen is used.
    const std::size_t current = current_.value_or(firstVisible());
    switch (event->key()) {
        // The first Down or Up, with no current card yet, only makes that first card current and
        // does not step past it.
        case Qt::Key_Down: makeCurrent(current_ ? std::min(current + 1, shown_.size() - 1) : current); return;
        case Qt::Key_Up: makeCurrent(current_ && current > 0 ? current - 1 : current); return;
        case Qt::Key_Home: makeCurrent(0); return;
        case Qt::Key_End: makeCurrent(shown_.size() - 1); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // These keys press a correction only when a card is current; they never scroll.
            if (current_) pressCorrection(shown_[*current_]);
            return;
        default: QAbstractScrollArea::keyPressEvent(event);
    }
}

void TranscriptBlockList::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction(QStringLiteral("Kopieren"), this, [this] { copySelection(); });
    copy->setShortcut(QKeySequence::Copy);
    // The action is disabled when nothing is selected, including when the selection is empty.
    copy->setEnabled(!selectedText().isEmpty());
    menu.exec(event->globalPos());
}

void TranscriptBlockList::copySelection() const {
    const QString text = selectedText();
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

void TranscriptBlockList::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // Focus decides whether the current card's mark is drawn, so both focus changes redraw.
    viewport()->update();
}

void TranscriptBlockList::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

}  // namespace varnelo
