/*
 * Sets up transcript action buttons: all of them share one style object and get a fixed 200 × 32
 * size.
 */
#include "VarneloApp/ui/TranscriptActionButtonStyle.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>

namespace varnelo {

TranscriptActionButtonStyle::TranscriptActionButtonStyle()
    : AppButtonStyle(Look{.pressedFill = 0.18, .selectedFill = 0.12, .restingFill = 0.06, .selectedOutline = 0.16}) {}

void TranscriptActionButtonStyle::apply(QAbstractButton* button) {
    // One style for every such button, ended with the application.
    static QPointer<TranscriptActionButtonStyle> shared;
    // The guarded pointer goes null if the style is destroyed, and the next call then makes a new
    // one. Making qApp its parent deletes it when the application ends.
    if (shared == nullptr) {
        shared = new TranscriptActionButtonStyle;
        shared->setParent(qApp);
    }
    prepare(button, shared);
    button->setFixedSize(width, height);
}

}  // namespace varnelo
