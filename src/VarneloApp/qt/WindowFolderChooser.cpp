/*
 * Builds a window-modal folder dialog from a Request and passes it with the answer to
 * `FileDialogAnswer::open`. It uses Qt's own widget dialog so that the request's message can be
 * added as a label below the dialog's contents.
 */
#include "VarneloApp/qt/WindowFolderChooser.hpp"

#include "VarneloApp/qt/FileDialogAnswer.hpp"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

#include <utility>

namespace varnelo {

void WindowFolderChooser::chooseFolder(const Request& request,
                                       std::function<void(std::optional<std::filesystem::path>)> answer) {
    // `window_` may be null, either never set or already destroyed, and the dialog then has no
    // parent.
    auto* dialog = new QFileDialog(window_);
    dialog->setWindowModality(Qt::WindowModal);
    // Qt's own dialog, so the message can stand in it.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setWindowTitle(QString::fromStdString(request.title));
    dialog->setLabelText(QFileDialog::Accept, QString::fromStdString(request.confirmButton));
    dialog->setDirectory(QString::fromStdString(request.startFolder.string()));
    // The message is added only when the dialog's layout is a QGridLayout; otherwise it is left
    // out and the dialog still opens.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
        auto* message = new QLabel(dialog);
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        message->setText(QString::fromStdString(request.message));
        // The label goes into a new row below all existing rows and spans every column.
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    }
    FileDialogAnswer::open(dialog, std::move(answer));
}

}  // namespace varnelo
