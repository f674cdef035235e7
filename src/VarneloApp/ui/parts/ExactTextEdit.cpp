/*
 * Keeps text exact through a QTextEdit, whose document would otherwise turn carriage returns,
 * paragraph separators and its own frame marker characters into paragraph breaks. `insertInto`
 * writes each such character as a visible substitute and records the real character in the
 * `keptCharacter` format property; `exactText` reads the fragments back, and `restored` puts the
 * recorded characters in again. Typing, input-method commits and pasting go through `insertExact`
 * whenever they contain such characters, and copying goes through `exactText`, so text set by
 * `setExactText` comes back unchanged.
 */
#include "VarneloApp/ui/parts/ExactTextEdit.hpp"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <climits>
#include <optional>

namespace varnelo {
namespace {

// The format property of a stand-in: the character it stands for.
constexpr int keptCharacter = QTextFormat::UserProperty + 1;

// The Unicode line separator, which the document shows as a line break within a paragraph.
constexpr char16_t lineBreak = u'\u2028';
constexpr char16_t invisible = u'\u200B';
constexpr char16_t replacement = u'\uFFFD';

bool isStandIn(QChar character) {
    return character == lineBreak || character == invisible || character == replacement;
}

// What the document shows for a character it would otherwise turn into a paragraph break. A
// carriage return before a line feed shows nothing: the line feed already breaks the line.
std::optional<QChar> standInFor(const QString& text, qsizetype index) {
    switch (text.at(index).unicode()) {
    case u'\r':
        // For example, in "a\r\nb" the \r becomes the invisible character and the \n becomes a new
        // paragraph; a lone \r becomes a line break.
        return index + 1 < text.size() && text.at(index + 1) == u'\n' ? invisible : lineBreak;
    case QChar::ParagraphSeparator:
        return lineBreak;
    case 0xFDD0:  // the document's frame markers
    case 0xFDD1:
        return replacement;
    default:
        return std::nullopt;
    }
}

// Characters that must not be inserted by Qt's own input handling: the ones above, and the
// stand-ins themselves, which must not take a neighbouring stand-in's format.
bool needsCare(const QString& text) {
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (standInFor(text, index) || isStandIn(text.at(index))) return true;
    }
    return false;
}

void insertInto(QTextCursor& cursor, const QString& text) {
    if (cursor.hasSelection()) cursor.removeSelectedText();
    QTextCharFormat plain = cursor.charFormat();
    // Inserted text must not inherit a kept character from the format at the cursor, or it would
    // read back as that character.
    plain.clearProperty(keptCharacter);
    QString run;
    const auto flush = [&] {
        if (run.isEmpty()) return;
        cursor.insertText(run, plain);
        run.clear();
    };
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar character = text.at(index);
        if (character == u'\n') {
            flush();
            // Each line feed becomes a paragraph break in the current block format, so new
            // paragraphs keep the line spacing.
            cursor.insertBlock(cursor.blockFormat(), plain);
        } else if (const std::optional<QChar> standIn = standInFor(text, index)) {
            flush();
            QTextCharFormat kept = plain;
            // Each substitute gets its own format, which carries the real code unit.
            kept.setProperty(keptCharacter, static_cast<int>(character.unicode()));
            cursor.insertText(QString(*standIn), kept);
        } else {
            run += character;
        }
    }
    flush();
}

QString restored(const QString& shown, const QVariant& kept) {
    if (!kept.isValid()) return shown;
    QString text = shown;
    for (QChar& character : text) {
        // A fragment has one format, so every substitute in it stands for the same kept character;
        // ordinary characters pass through unchanged.
        if (isStandIn(character)) character = QChar(static_cast<char16_t>(kept.toInt()));
    }
    return text;
}

}  // namespace

ExactTextEdit::ExactTextEdit(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
}

QString ExactTextEdit::exactText() const {
    return exactText(0, INT_MAX);
}

QString ExactTextEdit::exactText(int from, int to) const {
    QString text;
    // Walks the paragraphs from the one containing `from` to the last one starting at or before
    // `to`, clipping each fragment to the range.
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
        // The break before this paragraph lies at the position just before it.
        if (block.position() > from) text += u'\n';
        for (auto fragments = block.begin(); !fragments.atEnd(); ++fragments) {
            const QTextFragment fragment = fragments.fragment();
            const int start = std::max(from, fragment.position());
            const int end = std::min(to, fragment.position() + fragment.length());
            if (start >= end) continue;
            text += restored(fragment.text().mid(start - fragment.position(), end - start),
                             fragment.charFormat().property(keptCharacter));
        }
    }
    return text;
}

void ExactTextEdit::setExactText(const QString& text) {
    QTextDocument* document = this->document();
    // Loading the text is not an undo step, and disabling undo also clears the history left by
    // earlier text.
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // A fresh character format and the stored line spacing carry over nothing of the previous
    // text's formatting.
    cursor.setCharFormat(QTextCharFormat());
    QTextBlockFormat spaced;
    spaced.setLineHeight(lineSpacing_, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(spaced);
    insertInto(cursor, text);
    cursor.endEditBlock();
    document->setUndoRedoEnabled(true);
    // Puts the cursor at the start, with no selection.
    setTextCursor(QTextCursor(document));
}

// New paragraphs take the format of the one they are split from, so setting it on every
// paragraph now reaches the ones typed later.
void ExactTextEdit::setLineSpacing(qreal spacing) {
    lineSpacing_ = spacing;
    // The spacing change is not undoable, and the earlier undo state is restored afterwards.
    const bool undo = document()->isUndoRedoEnabled();
    document()->setUndoRedoEnabled(false);
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat spaced;
    spaced.setLineHeight(spacing, QTextBlockFormat::LineDistanceHeight);
    // Merging changes only the line height and keeps the other block properties.
    cursor.mergeBlockFormat(spaced);
    document()->setUndoRedoEnabled(undo);
}

void ExactTextEdit::insertExact(const QString& text) {
    QTextCursor cursor = textCursor();
    // One edit block makes the whole insertion a single undo step.
    cursor.beginEditBlock();
    insertInto(cursor, text);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void ExactTextEdit::keyPressEvent(QKeyEvent* event) {
    // Return and Enter carry a carriage return as their text, yet they must go to QTextEdit so it
    // splits the paragraph as usual.
    const bool lineKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!isReadOnly() && !lineKey && needsCare(event->text())) {
        insertExact(event->text());
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void ExactTextEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Only a plain commit, without preedit text or replaced characters, is handled here; composing
    // input stays with Qt.
    const bool plainCommit = event->preeditString().isEmpty() && event->replacementLength() == 0;
    if (!isReadOnly() && plainCommit && needsCare(event->commitString())) {
        insertExact(event->commitString());
        event->accept();
        return;
    }
    QTextEdit::inputMethodEvent(event);
}

void ExactTextEdit::insertFromMimeData(const QMimeData* source) {
    // Pastes and drops insert only their plain text, and nothing at all when there is no text or
    // the editor is read-only.
    if (isReadOnly() || source == nullptr || !source->hasText()) return;
    insertExact(source->text());
}

QMimeData* ExactTextEdit::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    const QTextCursor cursor = textCursor();
    // Copies the exact characters of the selection, with the kept characters restored; an empty
    // selection gives empty text.
    data->setText(exactText(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

}  // namespace varnelo
