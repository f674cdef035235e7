#include "VarneloApp/ui/TranscriptDocumentView.hpp"

#include "VarneloApp/ui/MeetingTheme.hpp"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace varnelo {
namespace {

constexpr int padding = 16;
constexpr int gap = 20;
constexpr int lineGap = 10;
constexpr qreal cornerRadius = 10;
// The lines of one card: space above, header, space, text, space below.
constexpr int linesPerCard = 5;
enum Part { above = 0, headerLine = 1, between = 2, bodyLine = 3, below = 4 };
const QString correction = QStringLiteral("Korrigieren");

QString lineText(const std::string& text) {
    // Paragraphs of one block stay one line of the document, so its hits keep their places.
    return QString::fromStdString(text).replace(QLatin1Char('\n'), QChar::LineSeparator);
}

QFont scaled(const QFont& base, qreal points, QFont::Weight weight = QFont::Normal) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * points / 13.0);
    font.setWeight(weight);
    return font;
}

// An empty line of about `pixels` height: the plain layout knows no margins, so the spaces
// around and inside the cards are lines of a font of that height.
QTextCharFormat spacer(const QFont& base, qreal pixels) {
    QFont probe = base;
    probe.setPixelSize(100);
    const qreal perPixel = QFontMetricsF(probe).height() / 100.0;
    QFont font = base;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels / perPixel))));
    QTextCharFormat format;
    format.setFont(font);
    return format;
}

}  // namespace

// Everything the building queue needs of the widget, as plain values taken on the main thread.
struct TranscriptDocumentView::Style {
    QTextCharFormat stamp;
    QTextCharFormat name;
    QTextCharFormat correction;
    QTextCharFormat text;
    QTextCharFormat firstAbove;
    QTextCharFormat above;
    QTextCharFormat between;
    QTextCharFormat below;
};

TranscriptDocumentView::TranscriptDocumentView(QWidget* parent)
    : QPlainTextEdit(parent), builder_(std::make_unique<SerialQueue>("local.varnelo.transcript-document")) {
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    document()->setDocumentMargin(padding);
    // The cards lie on the pane's own background.
    viewport()->setAutoFillBackground(false);
}

TranscriptDocumentView::~TranscriptDocumentView() { builder_.reset(); }

TranscriptDocumentView::Style TranscriptDocumentView::style() const {
    Style style;
    style.stamp.setFont(font());
    style.stamp.setForeground(MeetingTheme::colour(MeetingTheme::Colour::secondary, this));
    style.name = style.stamp;
    style.name.setFont(scaled(font(), 13, QFont::Medium));
    style.correction.setFont(font());
    style.correction.setForeground(MeetingTheme::colour(
        correctionEnabled_ ? MeetingTheme::Colour::accent : MeetingTheme::Colour::secondary, this));
    style.text.setFont(scaled(font(), 15));
    style.text.setForeground(MeetingTheme::colour(MeetingTheme::Colour::label, this));
    style.firstAbove = spacer(font(), padding);
    style.above = spacer(font(), gap + padding);
    style.between = spacer(font(), lineGap);
    style.below = spacer(font(), padding);
    return style;
}

void TranscriptDocumentView::setTranscript(std::shared_ptr<const TranscriptPresentation> transcript,
                                           std::vector<QString> stamps) {
    building_transcript_ = std::move(transcript);
    stamps_ = std::move(stamps);
    build();
}

void TranscriptDocumentView::build() {
    const std::uint64_t build = ++building_;
    if (!building_transcript_) return;
    // The view waits for a running build when it goes, so the build may name it.
    TranscriptDocumentView* self = this;
    builder_->post([self, build, transcript = building_transcript_, stamps = stamps_, style = style(),
                    main = thread()] {
        // Without a layout while it is filled: the plain layout is set on the main thread, at once
        // for the whole document.
        auto document = std::make_unique<QTextDocument>();
        document->setUndoRedoEnabled(false);
        document->setDocumentMargin(padding);
        QTextCursor cursor(document.get());
        const QTextBlockFormat plain;
        for (std::size_t index = 0; index < transcript->blocks().size(); ++index) {
            if (index == 0) {
                cursor.setBlockCharFormat(style.firstAbove);
            } else {
                cursor.insertBlock(plain, style.above);
            }
            cursor.insertBlock(plain, style.stamp);
            cursor.insertText(stamps[index] + QStringLiteral("   "), style.stamp);
            cursor.insertText(QString::fromStdString(transcript->speakerName(index)), style.name);
            cursor.insertText(QStringLiteral("\t"), style.stamp);
            cursor.insertText(correction, style.correction);
            cursor.insertBlock(plain, style.between);
            cursor.insertBlock(plain, style.text);
            cursor.insertText(lineText(transcript->blocks()[index].text), style.text);
            cursor.insertBlock(plain, style.below);
        }
        document->moveToThread(main);
        auto made = std::make_shared<std::unique_ptr<QTextDocument>>(std::move(document));
        QMetaObject::invokeMethod(
            self, [self, made, build] { self->adopt(made->release(), build); },
            Qt::QueuedConnection);
    });
}

void TranscriptDocumentView::adopt(QTextDocument* document, std::uint64_t build) {
    if (build != building_) {
        delete document;
        return;
    }
    document->setParent(this);
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    transcript_ = building_transcript_;
    nameOffsets_.clear();
    for (const QString& stamp : stamps_) nameOffsets_.push_back(static_cast<int>(stamp.size()) + 3);
    // The document before, made here, goes with the change.
    setDocument(document);
    shownBuild_ = build;
    placeCorrections();
    applySearch();
    Q_EMIT built();
}

QTextBlock TranscriptDocumentView::line(std::size_t block, int part) const {
    return document()->findBlockByNumber(static_cast<int>(block * linesPerCard) + part);
}

void TranscriptDocumentView::placeCorrections() {
    // "Korrigieren" ends at the card's right padding: a right tab at the width of the line.
    QTextOption option = document()->defaultTextOption();
    const qreal width = std::max<qreal>(viewport()->width() - 2.0 * padding, 1);
    if (!option.tabs().isEmpty() && option.tabs().front().position == width) return;
    option.setTabs({QTextOption::Tab(width, QTextOption::RightTab)});
    document()->setDefaultTextOption(option);
}

void TranscriptDocumentView::setTints(std::vector<QColor> colours, bool tinted) {
    colours_ = std::move(colours);
    tinted_ = tinted;
    viewport()->update();
}

void TranscriptDocumentView::setSearch(const LiveTextSearch& search, const std::vector<std::size_t>& shown) {
    search_ = search;
    shown_ = shown;
    applySearch();
}

bool TranscriptDocumentView::applyMarks(const QTextBlock& text, const QList<QTextLayout::FormatRange>& formats) {
    QTextLayout* layout = text.layout();
    if (layout->formats().isEmpty() && formats.isEmpty()) return false;
    layout->setFormats(formats);
    return true;
}

void TranscriptDocumentView::applySearch() {
    if (!transcript_ || !shown_) return;
    QTextCharFormat mark;
    QColor wash = MeetingTheme::colour(MeetingTheme::Colour::yellow, this);
    wash.setAlphaF(0.35f);
    mark.setBackground(wash);
    mark.setFont(scaled(font(), 13, QFont::Bold));
    const auto marksIn = [&](const std::string& text, int offset) {
        QList<QTextLayout::FormatRange> formats;
        for (const UnicodeText::Range& range : search_.ranges(text)) {
            formats.push_back({offset + static_cast<int>(range.utf16Begin),
                               static_cast<int>(range.utf16End - range.utf16Begin), mark});
        }
        return formats;
    };
    // Every change first, then one request to lay the changed span out again: the plain layout
    // then lays out only the lines that come on screen.
    int changedFrom = -1;
    int changedTo = -1;
    const auto changed = [&](const QTextBlock& text) {
        if (changedFrom < 0) changedFrom = text.position();
        changedTo = text.position() + text.length();
    };
    auto next = shown_->begin();
    QTextBlock block = document()->firstBlock();
    for (std::size_t index = 0; index < transcript_->blocks().size() && block.isValid(); ++index) {
        const bool show = next != shown_->end() && *next == index;
        if (show) ++next;
        QTextBlock header;
        QTextBlock body;
        for (int part = 0; part < linesPerCard; ++part, block = block.next()) {
            if (part == headerLine) header = block;
            if (part == bodyLine) body = block;
            if (block.isVisible() != show) {
                block.setVisible(show);
                block.setLineCount(show ? 1 : 0);
                changed(block);
            }
        }
        if (applyMarks(header, show && !search_.isEmpty() ? marksIn(transcript_->speakerName(index), nameOffsets_[index])
                                                          : QList<QTextLayout::FormatRange>{})) {
            changed(header);
        }
        if (applyMarks(body, show && !search_.isEmpty() ? marksIn(transcript_->blocks()[index].text, 0)
                                                        : QList<QTextLayout::FormatRange>{})) {
            changed(body);
        }
    }
    if (changedFrom >= 0) document()->markContentsDirty(changedFrom, changedTo - changedFrom);
    viewport()->update();
}

void TranscriptDocumentView::setCorrectionEnabled(bool enabled) {
    if (enabled == correctionEnabled_) return;
    correctionEnabled_ = enabled;
    // The colour of "Korrigieren" is part of the document.
    build();
}

bool TranscriptDocumentView::isShown(std::size_t block) const { return line(block, headerLine).isVisible(); }

std::vector<std::pair<int, int>> TranscriptDocumentView::marks(std::size_t block, bool header) const {
    std::vector<std::pair<int, int>> result;
    const QTextBlock text = line(block, header ? headerLine : bodyLine);
    for (const QTextLayout::FormatRange& range : text.layout()->formats()) result.emplace_back(range.start, range.length);
    return result;
}

QString TranscriptDocumentView::headerText(std::size_t block) const { return line(block, headerLine).text(); }

QString TranscriptDocumentView::bodyText(std::size_t block) const { return line(block, bodyLine).text(); }

std::optional<std::size_t> TranscriptDocumentView::correctionAt(int position) const {
    const QTextBlock text = document()->findBlock(position);
    if (!transcript_ || text.blockNumber() % linesPerCard != headerLine) return std::nullopt;
    const int end = text.position() + text.length() - 1;
    if (position < end - static_cast<int>(correction.size()) || position > end) return std::nullopt;
    return static_cast<std::size_t>(text.blockNumber() / linesPerCard);
}

void TranscriptDocumentView::mouseReleaseEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !correctionEnabled_ || textCursor().hasSelection()) return;
    if (const auto block = correctionAt(cursorForPosition(event->position().toPoint()).position())) {
        Q_EMIT correctionRequested(*block);
    }
}

void TranscriptDocumentView::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && correctionEnabled_) {
        if (const auto block = correctionAt(textCursor().position())) {
            Q_EMIT correctionRequested(*block);
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TranscriptDocumentView::paintEvent(QPaintEvent* event) {
    if (tinted_ && transcript_) {
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const qreal opacity = MeetingTheme::schemeOf(palette()) == ColorScheme::dark ? 0.2 : 0.12;
        QTextBlock block = firstVisibleBlock();
        // From the first line of the card the first visible line belongs to.
        qreal top = contentOffset().y();
        for (int part = block.blockNumber() % linesPerCard; part > 0 && block.previous().isValid(); --part) {
            block = block.previous();
            top -= blockBoundingRect(block).height();
        }
        while (block.isValid() && top < event->rect().bottom()) {
            const auto index = static_cast<std::size_t>(block.blockNumber() / linesPerCard);
            qreal cardTop = top;
            for (int part = 0; part < linesPerCard && block.isValid(); ++part, block = block.next()) {
                const qreal height = block.isVisible() ? blockBoundingRect(block).height() : 0;
                if (part == above) cardTop = top + height - padding;
                top += height;
            }
            if (!line(index, headerLine).isVisible() || index >= colours_.size()) continue;
            QColor tint = colours_[index];
            tint.setAlphaF(static_cast<float>(opacity));
            painter.setBrush(tint);
            painter.drawRoundedRect(QRectF(0, cardTop, viewport()->width(), top - cardTop), cornerRadius, cornerRadius);
        }
    }
    QPlainTextEdit::paintEvent(event);
}

void TranscriptDocumentView::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    placeCorrections();
}

void TranscriptDocumentView::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    // Colours and fonts are part of the document: a new scheme or font needs a new one.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) build();
}

}  // namespace varnelo
