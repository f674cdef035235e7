#pragma once

#include <QAccessibleWidget>

#include <cstddef>
#include <map>

namespace varnelo {

class TranscriptBlockList;

// What screen readers read of a transcript list: the cards listed, each header line above its
// text, as one read-only text, and a "Korrigieren" button for every card on screen. The list
// draws its cards itself, so without this it would read as an empty area.
class TranscriptBlockListAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TranscriptBlockListAccessible(TranscriptBlockList* list);
    ~TranscriptBlockListAccessible() override;

    // Makes every transcript list answer with this interface; once per process is enough.
    static void install();

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text kind) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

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
    TranscriptBlockList& list() const;
    // The button of a card, made once and kept while its card is on screen.
    QAccessibleInterface* correction(std::size_t block) const;
    void forgetButtonsOffScreen() const;

    mutable std::map<std::size_t, QAccessible::Id> buttons_;
};

}  // namespace varnelo
