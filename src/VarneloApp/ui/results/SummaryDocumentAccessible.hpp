#pragma once

#include "VarneloApp/ui/parts/ReadOnlyTextAccessible.hpp"

#include <cstddef>
#include <map>

namespace varnelo {

class SummaryDocumentView;

// What screen readers read of a summary: its whole text as one read-only document, and every
// point's source as a link of its own that opens the cited passages through its action. Inside
// the document's text a source could only be clicked, never found or pressed as a control.
class SummaryDocumentAccessible : public ReadOnlyTextAccessible {
public:
    explicit SummaryDocumentAccessible(SummaryDocumentView* view);
    ~SummaryDocumentAccessible() override;

    // Makes every summary document answer with this interface, `view` too: the text browser
    // it is built on announces itself to accessibility while it is being made, which leaves the
    // plain browser's interface behind for it.
    static void install(SummaryDocumentView* view);

    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    // The summary's text can be selected, and its characters found on screen.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;

private:
    SummaryDocumentView& view() const;
    QString wholeText() const override;
    // The link of a source, made once and kept with the document.
    QAccessibleInterface* source(std::size_t index) const;

    mutable std::map<std::size_t, QAccessible::Id> sources_;
};

}  // namespace varnelo
