#include "VarneloApp/ui/ProminentButtonStyle.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>

namespace varnelo {

ProminentButtonStyle::ProminentButtonStyle()
    : AppButtonStyle(Look{.pressedFill = 0.72,
                          .selectedFill = 1.0,
                          .restingFill = 1.0,
                          .selectedOutline = 0,
                          .label = MeetingTheme::Colour::canvas}) {}

void ProminentButtonStyle::apply(QAbstractButton* button) {
    // One style for every such button, ended with the application.
    static QPointer<ProminentButtonStyle> shared;
    if (shared == nullptr) {
        shared = new ProminentButtonStyle;
        shared->setParent(qApp);
    }
    prepare(button, shared);
}

QSize ProminentButtonStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                             const QWidget* widget) const {
    if (type != CT_PushButton) return AppButtonStyle::sizeFromContents(type, option, size, widget);
    // `size` is the label's own size (text and icon); the bezel of a bordered button around it.
    return {size.width() + 2 * (8 + 6), size.height() + 2 * (5 + 4)};
}

}  // namespace varnelo
