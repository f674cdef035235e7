/*
 * Makes a fixed-size, margin-free top-level window that shows one content widget at a time and can
 * be brought to the front.
 */
#include "VarneloApp/ui/settings/SettingsWindow.hpp"

#include <QVBoxLayout>

namespace varnelo {

SettingsWindow::SettingsWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    setFixedSize(fixedSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void SettingsWindow::setContent(QWidget* content) {
    // Swapping content detaches the old widget and defers its deletion to the event loop, so a
    // call made from inside it still returns safely.
    if (content_ != nullptr) {
        layout()->removeWidget(content_);
        content_->deleteLater();
    }
    content_ = content;
    layout()->addWidget(content);
}

void SettingsWindow::present() {
    show();
    raise();
    activateWindow();
}

}  // namespace varnelo
