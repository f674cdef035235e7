#pragma once

#include "MeetingCore/MeetingEntry.hpp"
#include "VarneloApp/viewmodel/meeting/MeetingRenameForm.hpp"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace varnelo {

class RecorderViewModel;
class StatusNotice;

// The sheet that gives one meeting a new title: the stored title in a field with the keyboard
// focus, "Abbrechen" (Escape) and "Speichern" (Return). Saving stores the trimmed title and
// ends the meeting's wait for an automatic title; the sheet stays open, its field and
// "Speichern" still, until the title is in the library's file, and a failure stays in the
// sheet as a notice.
// Window-modal over `parent`; the host opens it with open() and it deletes itself when closed.
class MeetingRenameSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr int width = 420;

    MeetingRenameSheet(RecorderViewModel& model, const MeetingEntry& meeting, QWidget* parent = nullptr);

    QLineEdit* titleField() const { return title_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    StatusNotice* errorNotice() const { return notice_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void save();
    void render();

    RecorderViewModel& model_;
    MeetingRenameForm form_;
    QLineEdit* title_;
    StatusNotice* notice_;
    QPushButton* cancel_;
    QPushButton* save_;
};

}  // namespace varnelo
