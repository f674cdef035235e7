#pragma once

#include "MeetingCore/Uuid.hpp"
#include "VarneloApp/support/ChangeObservers.hpp"
#include "VarneloApp/ui/settings/SettingsPage.hpp"
#include "VarneloApp/viewmodel/settings/MeetingFieldsSettingsForm.hpp"

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace varnelo {

class RecorderViewModel;
class ThemedLabel;

// The custom meeting fields of the library: one row per field (name, up, down, remove), a row
// to add one and "Felder speichern", which replaces the library's list in one step; the pane is
// still until the list is in the library's file, and a failure keeps what was typed. The working
// copy is loaded each time the pane appears and after each successful save.
class MeetingFieldsSettingsPage : public SettingsPage {
    Q_OBJECT

public:
    explicit MeetingFieldsSettingsPage(RecorderViewModel& model, QWidget* parent = nullptr);

    struct Row {
        Uuid id;
        QLineEdit* name;
        QToolButton* up;
        QToolButton* down;
        QToolButton* remove;
    };
    const std::vector<Row>& rows() const { return rows_; }
    QLineEdit* newNameField() const { return newName_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* saveButton() const { return save_; }
    QString status() const;
    QString error() const;

private:
    void load() override;
    void renderRows();
    void render() override;

    RecorderViewModel& model_;
    MeetingFieldsSettingsForm form_;
    std::vector<Row> rows_;
    QVBoxLayout* rowList_;
    QLineEdit* newName_;
    QPushButton* add_;
    QLabel* status_;
    QPushButton* save_;
    ThemedLabel* error_;
    ChangeObservers::Subscription library_;
};

}  // namespace varnelo
