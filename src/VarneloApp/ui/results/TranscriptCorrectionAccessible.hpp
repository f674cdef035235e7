#pragma once

#include "VarneloApp/ui/parts/DrawnControlAccessible.hpp"

#include <cstddef>

namespace varnelo {

class TranscriptBlockList;

// "Korrigieren" of one card, as screen readers see it: a push button named after its text,
// described by the card's header line, pressed through its action. The list draws the card
// itself, so the button exists only as this interface.
class TranscriptCorrectionAccessible : public DrawnControlAccessible {
public:
    TranscriptCorrectionAccessible(TranscriptBlockList* list, std::size_t block);

    QString text(QAccessible::Text kind) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override;

protected:
    bool exists() const override;
    void press() override;

private:
    TranscriptBlockList& list() const;

    std::size_t block_;
};

}  // namespace varnelo
