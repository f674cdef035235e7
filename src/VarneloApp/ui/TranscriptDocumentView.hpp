#pragma once

#include "MeetingCore/LiveTextSearch.hpp"
#include "VarneloApp/support/SerialQueue.hpp"
#include "VarneloApp/viewmodel/TranscriptPresentation.hpp"

#include <QColor>
#include <QPlainTextEdit>
#include <QString>
#include <QTextLayout>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace varnelo {

// A whole transcript as one read-only document that the user can select and copy from: one
// card per speaker block, with a header line (time, speaker name, "Korrigieren") and the
// block's text. The cards' tints are painted behind the text; the search hides the cards that
// do not match and marks every hit with a format, so a keystroke changes formats, never widgets.
// The document is built on a queue of its own and only the lines on screen are laid out, so a
// three-hour meeting holds the main thread for no longer than a frame.
class TranscriptDocumentView : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TranscriptDocumentView(QWidget* parent = nullptr);
    ~TranscriptDocumentView() override;

    // A new document: one card per block, headed by its time in `stamps` (same order). It is
    // built off the main thread and replaces the one shown once ready (unless a newer one was
    // asked for meanwhile); the search shown is applied to it.
    void setTranscript(std::shared_ptr<const TranscriptPresentation> transcript, std::vector<QString> stamps);
    // A new document is being built.
    bool isBuilding() const { return building_ != shownBuild_; }
    // Each block's colour (same order); without tinting the cards stay clear.
    void setTints(std::vector<QColor> colours, bool tinted);
    // Shows only the blocks listed (in order) and marks the search's hits in their names and texts.
    void setSearch(const LiveTextSearch& search, const std::vector<std::size_t>& shown);
    // "Korrigieren" is offered only while enabled.
    void setCorrectionEnabled(bool enabled);

    // What a test reads of the document shown: whether a block's card is shown, its marked
    // ranges in the header line or the text (positions in the line, in UTF-16 units), its lines.
    std::size_t blockCount() const { return transcript_ ? transcript_->blocks().size() : 0; }
    bool isShown(std::size_t block) const;
    std::vector<std::pair<int, int>> marks(std::size_t block, bool header) const;
    QString headerText(std::size_t block) const;
    QString bodyText(std::size_t block) const;

Q_SIGNALS:
    // The user pressed "Korrigieren" of a block (click, or Return on it).
    void correctionRequested(std::size_t block);
    // A document asked for with `setTranscript` is shown.
    void built();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Style;
    Style style() const;
    void build();
    void adopt(QTextDocument* document, std::uint64_t build);
    QTextBlock line(std::size_t block, int part) const;
    void placeCorrections();
    void applySearch();
    // Whether the line's marks changed.
    bool applyMarks(const QTextBlock& line, const QList<QTextLayout::FormatRange>& formats);
    // The block whose "Korrigieren" lies at the document position, if any.
    std::optional<std::size_t> correctionAt(int position) const;

    std::shared_ptr<const TranscriptPresentation> transcript_;
    std::shared_ptr<const TranscriptPresentation> building_transcript_;
    std::vector<QString> stamps_;
    std::vector<int> nameOffsets_;
    std::vector<QColor> colours_;
    bool tinted_ = true;
    bool correctionEnabled_ = true;
    LiveTextSearch search_{""};
    std::optional<std::vector<std::size_t>> shown_;
    std::uint64_t building_ = 0;
    std::uint64_t shownBuild_ = 0;
    // Declared last: destroyed first, so no build outlives the view.
    std::unique_ptr<SerialQueue> builder_;
};

}  // namespace varnelo
