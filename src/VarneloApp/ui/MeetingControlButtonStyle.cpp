#include "VarneloApp/ui/MeetingControlButtonStyle.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QStyleOptionButton>

#include <algorithm>

namespace varnelo {

MeetingControlButtonStyle::MeetingControlButtonStyle()
    : AppButtonStyle(Look{.pressedFill = 0.16, .selectedFill = 0.06, .restingFill = 0.06, .selectedOutline = 0}) {}

void MeetingControlButtonStyle::apply(QAbstractButton* button) {
    // One style for every such button, ended with the application.
    static QPointer<MeetingControlButtonStyle> shared;
    if (shared == nullptr) {
        shared = new MeetingControlButtonStyle;
        shared->setParent(qApp);
    }
    prepare(button, shared);
}

QSize MeetingControlButtonStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                                  const QWidget* widget) const {
    if (type != CT_PushButton) return AppButtonStyle::sizeFromContents(type, option, size, widget);
    // `size` is the label's own size (text and icon).
    return {size.width() + 2 * 14, std::max(size.height(), 34)};
}

}  // namespace varnelo
