#pragma once

#include "MeetingCore/LiveTextSearch.hpp"
#include "VarneloApp/viewmodel/TranscriptPresentation.hpp"

#include <QColor>
#include <QString>
#include <QTextBrowser>
#include <QTextLayout>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace varnelo {

// A whole transcript as one read-only document that the user can select and copy from: one
// card per speaker block, with a header line (time, speaker name, "Korrigieren") and the
// block's text. The cards' tints are painted behind the text; the search hides the cards that
// do not match and marks every hit with a format, so a keystroke changes formats, never widgets.
// Only the text on screen is laid out, so a three-hour meeting opens and scrolls at once.
class TranscriptDocumentView : public QTextBrowser {
    Q_OBJECT

public:
    explicit TranscriptDocumentView(QWidget* parent = nullptr);

    // A new document: one card per block, headed by its time in `stamps` (same order).
    void setTranscript(std::shared_ptr<const TranscriptPresentation> transcript, const std::vector<QString>& stamps);
    // Each block's colour (same order); without tinting the cards stay clear.
    void setTints(std::vector<QColor> colours, bool tinted);
    // Shows only the blocks listed (in order) and marks the search's hits in their names and texts.
    void setSearch(const LiveTextSearch& search, const std::vector<std::size_t>& shown);
    // "Korrigieren" is offered only while enabled.
    void setCorrectionEnabled(bool enabled);

    // What a test reads: the block's card as laid out, whether it is shown, and its marked
    // ranges of the header line and the text (positions in the line, in UTF-16 units).
    bool isShown(std::size_t block) const;
    std::vector<std::pair<int, int>> marks(std::size_t block, bool header) const;
    QString headerText(std::size_t block) const;
    QString bodyText(std::size_t block) const;
    std::size_t blockCount() const { return transcript_ ? transcript_->blocks().size() : 0; }

Q_SIGNALS:
    // The user pressed "Korrigieren" of a block.
    void correctionRequested(std::size_t block);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QTextBlock header(std::size_t block) const;
    QTextBlock body(std::size_t block) const;
    qreal correctionTab() const;
    void placeCorrections();
    void applyMarks(const QTextBlock& line, std::vector<QTextLayout::FormatRange> formats);
    QTextCharFormat markFormat() const;
    QTextCharFormat correctionFormat() const;
    void paintCards(QPainter& painter, const QRect& area);

    std::shared_ptr<const TranscriptPresentation> transcript_;
    // Where each header line's speaker name starts.
    std::vector<int> nameOffsets_;
    std::vector<QColor> colours_;
    bool tinted_ = true;
    // The search last shown, applied again to a document rebuilt for a new scheme or font.
    std::optional<LiveTextSearch> search_;
    std::vector<std::size_t> shown_;
    bool correctionEnabled_ = true;
    // Where "Korrigieren" ends in the header lines, and the wait before it moves after a resize.
    qreal placedTab_ = 0;
    QTimer* placement_;
};

}  // namespace varnelo
