#pragma once

#include <QTextEdit>

namespace varnelo {

// A multi-line plain-text editor whose text is exactly what was set, typed or pasted.
//
// Qt's text document turns a carriage return, the paragraph separator and its frame markers
// into paragraph breaks, and its plain-text export turns no-break spaces into spaces and line
// separators into line feeds: "5 000 €" would come back with a plain space, and merely showing
// a text could change it. Here only the editor's own paragraph breaks read as line feeds and
// everything else reads as it is. A character the document cannot keep inside a paragraph is
// shown as a stand-in (a line break for the breaking ones) whose format carries the character,
// and reads back as that character.
class ExactTextEdit : public QTextEdit {
    Q_OBJECT

public:
    explicit ExactTextEdit(QWidget* parent = nullptr);

    QString exactText() const;
    // Replaces the whole text, without undo history, the cursor at the start.
    void setExactText(const QString& text);
    // Extra space between lines, for every paragraph, also the ones typed or pasted later.
    void setLineSpacing(qreal spacing);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    // The text between two document positions, paragraph breaks as line feeds.
    QString exactText(int from, int to) const;
    // Inserts at the cursor, replacing its selection, as one undo step.
    void insertExact(const QString& text);

    qreal lineSpacing_ = 0;
};

}  // namespace varnelo
