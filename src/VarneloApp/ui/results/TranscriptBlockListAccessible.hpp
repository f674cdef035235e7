#pragma once

#include "VarneloApp/ui/parts/ReadOnlyTextAccessible.hpp"

#include <cstddef>
#include <map>

namespace varnelo {

class TranscriptBlockList;

// What screen readers read of a transcript list: the cards listed, each header line above its
// text, as one read-only text, and a "Korrigieren" button for every card on screen. The list
// draws its cards itself, so without this it would read as an empty area.
class TranscriptBlockListAccessible : public ReadOnlyTextAccessible {
public:
    explicit TranscriptBlockListAccessible(TranscriptBlockList* list);
    ~TranscriptBlockListAccessible() override;

    // Makes every transcript list answer with this interface; once per process is enough.
    static void install();

    using ReadOnlyTextAccessible::text;
    QString text(QAccessible::Text kind) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    TranscriptBlockList& list() const;
    QString wholeText() const override;
    // The button of a card, made once and kept while its card is on screen.
    QAccessibleInterface* correction(std::size_t block) const;
    void forgetButtonsOffScreen() const;

    mutable std::map<std::size_t, QAccessible::Id> buttons_;
};

}  // namespace varnelo
