#pragma once

#include "VarneloApp/ui/parts/DrawnControlAccessible.hpp"

#include <cstddef>

namespace varnelo {

class SummaryDocumentView;

// A summary point's "Quelle: „…“" as screen readers see it: a link named after its text that
// opens the cited passages through its action, as a click on it does. The document draws the
// link inside its text, so the link exists only as this interface.
class SummarySourceAccessible : public DrawnControlAccessible {
public:
    SummarySourceAccessible(SummaryDocumentView* view, std::size_t source);

    QString text(QAccessible::Text kind) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override;

protected:
    bool exists() const override;
    void press() override;

private:
    SummaryDocumentView& view() const;

    std::size_t source_;
};

}  // namespace varnelo
