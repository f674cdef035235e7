#pragma once

#include "VarneloApp/ui/parts/Symbol.hpp"

#include <QWidget>

#include <optional>

class QToolButton;

namespace varnelo {

class WrappedTextLabel;

// One entry of a list the user builds up (a participant, a word): an optional symbol, the text
// on at most two lines and a small cross that asks to remove it, on a light rounded fill.
class RemovableBadge : public QWidget {
    Q_OBJECT

public:
    // `removeLabel` is what screen readers call the cross.
    RemovableBadge(const QString& text, std::optional<Symbol> symbol, const QString& removeLabel,
                   QWidget* parent = nullptr);

    QString text() const;
    QToolButton* removeButton() const { return remove_; }

Q_SIGNALS:
    void removeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WrappedTextLabel* text_;
    QToolButton* remove_;
};

}  // namespace varnelo
