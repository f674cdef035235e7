#include "VarneloApp/qt/WindowFolderChooser.hpp"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

#include <memory>
#include <utility>

namespace varnelo {

void WindowFolderChooser::chooseFolder(const Request& request,
                                       std::function<void(std::optional<std::filesystem::path>)> answer) {
    auto* dialog = new QFileDialog(window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // Qt's own dialog, so the message can stand in it.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setWindowTitle(QString::fromStdString(request.title));
    dialog->setLabelText(QFileDialog::Accept, QString::fromStdString(request.confirmButton));
    dialog->setDirectory(QString::fromStdString(request.startFolder.string()));
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
        auto* message = new QLabel(dialog);
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        message->setText(QString::fromStdString(request.message));
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    }
    auto pending = std::make_shared<std::function<void(std::optional<std::filesystem::path>)>>(std::move(answer));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, pending](int result) {
        const QStringList chosen = dialog->selectedFiles();
        const auto give = std::exchange(*pending, {});
        if (!give) return;
        if (result == QDialog::Accepted && !chosen.isEmpty()) give(std::filesystem::path(chosen.front().toStdString()));
        else give(std::nullopt);
    });
    dialog->open();
}

}  // namespace varnelo
