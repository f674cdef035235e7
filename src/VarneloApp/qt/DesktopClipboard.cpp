#include "VarneloApp/qt/DesktopClipboard.hpp"

#include <QClipboard>
#include <QGuiApplication>

namespace varnelo {

bool DesktopClipboard::replaceText(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    const QString copied = QString::fromStdString(text);
    clipboard->setText(copied);
    // Qt does not report a refusal: what the clipboard holds afterwards tells.
    return clipboard->text() == copied;
}

}  // namespace varnelo
