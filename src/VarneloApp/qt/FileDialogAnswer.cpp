/*
 * Turns a file dialog's finished signal into a single call of the answer callback, opening the
 * dialog with open() so the caller does not block.
 */
#include "VarneloApp/qt/FileDialogAnswer.hpp"

#include <QFileDialog>

#include <memory>
#include <utility>

namespace varnelo::FileDialogAnswer {

void open(QFileDialog* dialog, std::function<void(std::optional<std::filesystem::path>)> answer) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto pending = std::make_shared<std::function<void(std::optional<std::filesystem::path>)>>(std::move(answer));
    // The dialog is the connection's context, so the connection ends when the dialog deletes
    // itself after closing.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, pending](int result) {
        const QStringList chosen = dialog->selectedFiles();
        // Taking the callback out with std::exchange makes any later finished signal find it empty
        // and return, so the answer is given at most once.
        const auto give = std::exchange(*pending, {});
        if (!give) return;
        if (result == QDialog::Accepted && !chosen.isEmpty()) give(std::filesystem::path(chosen.front().toStdString()));
        else give(std::nullopt);
    });
    dialog->open();
}

}  // namespace varnelo::FileDialogAnswer
