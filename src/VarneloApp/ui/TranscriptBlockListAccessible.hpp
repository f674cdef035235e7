#pragma once

#include <QAccessibleWidget>

namespace varnelo {

class TranscriptBlockList;

// What screen readers read of a transcript list: the cards listed, each header line above its
// text, as one read-only text. The list draws its cards itself, so without this it would read
// as an empty area.
class TranscriptBlockListAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TranscriptBlockListAccessible(TranscriptBlockList* list);

    // Makes every transcript list answer with this interface; once per process is enough.
    static void install();

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text kind) const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    const TranscriptBlockList& list() const;
};

}  // namespace varnelo
