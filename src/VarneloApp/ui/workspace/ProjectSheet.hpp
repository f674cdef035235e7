#pragma once

#include "VarneloApp/support/ChangeObservers.hpp"

#include <QDialog>

#include <vector>

class QLineEdit;
class QPushButton;

namespace varnelo {

class StatusNotice;
class Workspace;

// The sheet "Neues Projekt" over the workspace: the name, "Abbrechen" (Escape) and "Projekt
// erstellen" (Return; only for a name that is not blank). The sheet stays open, its field and
// "Projekt erstellen" still, until the project is in the library's file; a creation that fails
// keeps the sheet open with the name and shows why. Window-modal; the workspace opens it while
// its state says so, and it deletes itself when closed.
class ProjectSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr int width = 420;

    explicit ProjectSheet(Workspace& state, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return name_; }
    QPushButton* createButton() const { return create_; }
    QPushButton* cancelButton() const { return cancel_; }
    StatusNotice* errorNotice() const { return notice_; }

private:
    void render();

    Workspace& state_;
    QLineEdit* name_;
    StatusNotice* notice_;
    QPushButton* cancel_;
    QPushButton* create_;
    std::vector<ChangeObservers::Subscription> subscriptions_;
};

}  // namespace varnelo
