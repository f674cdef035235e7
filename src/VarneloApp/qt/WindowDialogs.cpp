/*
 * Shows the recorder's questions as dialogs over the main window without blocking. Each method
 * first brings the window forward through `shownWindow`, then builds the dialog. It connects
 * `finished` to a lambda that maps the clicked button to the answer, and it opens the dialog with
 * `open`, which returns at once. The message boxes delete themselves on close, and because the
 * lambda is connected with the box as its context, the lambda goes with the box.
 */
#include "VarneloApp/qt/WindowDialogs.hpp"

#include "VarneloApp/qt/FileDialogAnswer.hpp"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace varnelo {
namespace {

// A question whose text repeats its title, with the first button as the default one.
QMessageBox* question(QWidget* parent, const QString& title, const QString& information) {
    // With a null window the box has no parent and opens as a top-level window.
    auto* box = new QMessageBox(parent);
    // The box frees itself after it closes, so callers never delete it, and the button pointers
    // captured by the lambdas stay valid until then.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(title);
    box->setTextFormat(Qt::PlainText);
    // The title also serves as the main text, so it appears inside the box and not only in the
    // title bar.
    box->setText(title);
    box->setInformativeText(information);
    return box;
}

}  // namespace

// `window_` is a QPointer, so a window that has been destroyed reads as null and the dialogs open
// without a parent.
QWidget* WindowDialogs::shownWindow() const {
    if (window_ != nullptr) {
        window_->show();
        window_->raise();
        window_->activateWindow();
    }
    return window_;
}

void WindowDialogs::askUnsavedDetails(std::function<void(UnsavedDetailsAnswer)> answer) {
    QMessageBox* box = question(shownWindow(), QStringLiteral("Ungespeicherte Meeting-Angaben"),
                                QStringLiteral("Möchtest du Teilnehmer, eigene Felder und Notizen vor dem Beenden speichern?"));
    QPushButton* save = box->addButton(QStringLiteral("Speichern und beenden"), QMessageBox::AcceptRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    QPushButton* discard = box->addButton(QStringLiteral("Änderungen verwerfen"), QMessageBox::DestructiveRole);
    box->setDefaultButton(save);
    box->setEscapeButton(cancel);
    // Every way of closing ends in `finished`. Any button other than save or discard, and a null
    // `clickedButton`, counts as cancel.
    QObject::connect(box, &QMessageBox::finished, box, [box, save, discard, answer = std::move(answer)] {
        const QAbstractButton* clicked = box->clickedButton();
        answer(clicked == save      ? UnsavedDetailsAnswer::saveAndQuit
               : clicked == discard ? UnsavedDetailsAnswer::discard
                                    : UnsavedDetailsAnswer::cancel);
    });
    // `open` shows the box window-modal and returns at once; the answer arrives later through
    // `finished`.
    box->open();
}

void WindowDialogs::chooseExportPath(const std::string& suggestedName, bool plain,
                                     std::function<void(std::optional<std::filesystem::path>)> answer) {
    auto* dialog = new QFileDialog(shownWindow());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // `plain` chooses a .txt export and otherwise Markdown. The default suffix is added when the
    // user types a name without an extension, for example "notes" becomes "notes.md".
    dialog->setNameFilter(plain ? QStringLiteral("Text (*.txt)") : QStringLiteral("Markdown (*.md)"));
    dialog->setDefaultSuffix(plain ? QStringLiteral("txt") : QStringLiteral("md"));
    dialog->selectFile(QString::fromStdString(suggestedName));
    FileDialogAnswer::open(dialog, std::move(answer));
}

void WindowDialogs::confirmQuitAfterAudioFailure(std::function<void(bool quit)> answer) {
    QMessageBox* box = question(shownWindow(), QStringLiteral("Audioquelle konnte nicht vollständig beendet werden"),
                                QStringLiteral("Bereits gesicherte Audioabschnitte bleiben erhalten und werden beim nächsten "
                                               "Start wiederhergestellt. Noch nicht gesicherte Audiodaten könnten beim "
                                               "Beenden verloren gehen."));
    QPushButton* back = box->addButton(QStringLiteral("Zurück zur App"), QMessageBox::RejectRole);
    QPushButton* quit = box->addButton(QStringLiteral("App trotzdem beenden"), QMessageBox::DestructiveRole);
    // Return and Escape both keep the app running; only a click on the destructive button answers
    // true.
    box->setDefaultButton(back);
    box->setEscapeButton(back);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, quit, answer = std::move(answer)] { answer(box->clickedButton() == quit); });
    box->open();
}

void WindowDialogs::confirm(const MeetingConfirmation& asked, std::function<void(bool confirmed)> answer) {
    QMessageBox* box =
        question(shownWindow(), QString::fromStdString(asked.title), QString::fromStdString(asked.message));
    QPushButton* confirm = box->addButton(QString::fromStdString(asked.confirm),
                                          asked.destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    // For a destructive request Return picks cancel; for any other request Return confirms.
    box->setDefaultButton(asked.destructive ? cancel : confirm);
    box->setEscapeButton(cancel);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, confirm, answer = std::move(answer)] { answer(box->clickedButton() == confirm); });
    box->open();
}

}  // namespace varnelo
