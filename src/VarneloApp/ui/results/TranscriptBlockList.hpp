#pragma once

#include "MeetingCore/LiveTextSearch.hpp"
#include "VarneloApp/ui/results/TranscriptCardLayout.hpp"
#include "VarneloApp/viewmodel/results/TranscriptPresentation.hpp"

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace varnelo {

// A whole transcript as a list of cards, one per speaker block: a header line (time, speaker
// name, "Korrigieren") above the block's text, tinted by the speaker's colour. Only the cards on
// screen are laid out; the others keep a height estimated from their length until they come
// into view, so a three-hour meeting is shown, scrolled and searched in a fraction of a frame.
// The search hides the cards that do not match and marks every hit with a format. A block's text
// can be selected with the mouse and copied; Up and Down move between the cards and Return
// presses the current card's "Korrigieren".
class TranscriptBlockList : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr qreal cardGap = 20;
    static constexpr qreal cornerRadius = 10;

    explicit TranscriptBlockList(QWidget* parent = nullptr);
    ~TranscriptBlockList() override;

    // A new transcript, each block headed by its time in `stamps` (same order). The search shown
    // applies to it once set again.
    void setTranscript(std::shared_ptr<const TranscriptPresentation> transcript, std::vector<QString> stamps);
    // Each block's colour (same order); without tinting the cards stay clear.
    void setTints(std::vector<QColor> colours, bool tinted);
    // Shows only the blocks listed (in order) and marks the search's hits in their names and texts.
    void setSearch(const LiveTextSearch& search, const std::vector<std::size_t>& shown);
    // "Korrigieren" is offered only while enabled.
    void setCorrectionEnabled(bool enabled);

    // What is shown of the transcript: whether a block's card is listed, its marked ranges in the
    // header line or the text (positions in that text, in UTF-16 units), its two texts.
    std::size_t blockCount() const { return transcript_ ? transcript_->blocks().size() : 0; }
    bool isShown(std::size_t block) const;
    std::vector<std::pair<int, int>> marks(std::size_t block, bool header) const;
    QString headerText(std::size_t block) const;
    QString bodyText(std::size_t block) const;
    // The cards listed, as screen readers read them: each header line above its text.
    QString shownText() const;
    QString selectedText() const;
    // Brings a listed block's card into view and gives its place in the viewport.
    QRect revealBlock(std::size_t block);
    // The listed blocks whose cards are on screen, in order.
    std::vector<std::size_t> blocksOnScreen() const;
    // Where a listed block's "Korrigieren" lies in the viewport.
    QRect correctionArea(std::size_t block) const;
    bool isCorrectionEnabled() const { return correctionEnabled_; }
    // Presses a listed block's "Korrigieren", as a click or a screen reader does.
    void pressCorrection(std::size_t block);
    // The block whose card lies under a point of the viewport.
    std::optional<std::size_t> blockAt(QPoint point) const;

Q_SIGNALS:
    // The user pressed "Korrigieren" of a block (click, or Return on the current card).
    void correctionRequested(std::size_t block);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Card {
        std::unique_ptr<TranscriptCardLayout> layout;
        // The search and style the layout was made for.
        std::uint64_t generation = 0;
    };
    struct Selection {
        std::size_t block;
        int anchor;
        int cursor;
    };
    // Where the reader is: the first card on screen and how far it is scrolled past its top.
    struct Place {
        std::size_t block;
        qreal offset;
    };
    struct Hit {
        std::size_t position;
        QPointF inCard;
        TranscriptCardLayout::Area area;
    };

    // The card of a block, laid out for the current width, search and style.
    TranscriptCardLayout& card(std::size_t block) const;
    QList<QTextLayout::FormatRange> marksIn(const std::string& text, int offset) const;
    void restyle();
    void estimateHeights();
    // Places the listed cards one below the other and sizes the scroll range.
    void placeCards();
    // Lays out the cards on screen; their exact heights replace the estimates.
    void layOutVisible();
    void forgetHiddenCards();
    std::size_t firstVisible() const;
    std::optional<std::size_t> positionOf(std::size_t block) const;
    qreal viewTop() const;
    std::optional<Hit> hitAt(QPointF point) const;
    void copySelection() const;
    void makeCurrent(std::size_t position);
    std::optional<Place> readingPlace() const;
    void keepBlockInView(std::size_t block, qreal offset);

    std::shared_ptr<const TranscriptPresentation> transcript_;
    std::vector<QString> stamps_;
    std::vector<QColor> colours_;
    bool tinted_ = true;
    bool correctionEnabled_ = true;
    LiveTextSearch search_{""};
    // The blocks listed, in order.
    std::vector<std::size_t> shown_;
    std::optional<TranscriptCardLayout::Style> style_;
    std::uint64_t generation_ = 1;
    qreal width_ = 0;
    mutable std::vector<Card> cards_;
    mutable std::vector<qreal> heights_;
    mutable std::size_t laidOut_ = 0;
    mutable bool heightsChanged_ = false;
    // The top of each listed card in the list.
    std::vector<qreal> tops_;
    std::optional<Selection> selection_;
    bool selecting_ = false;
    std::optional<std::size_t> pressedCorrection_;
    // The card Up, Down and Return act on, as a place in the list.
    std::optional<std::size_t> current_;
};

}  // namespace varnelo
