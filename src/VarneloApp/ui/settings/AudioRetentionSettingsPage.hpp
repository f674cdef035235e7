#pragma once

#include "VarneloApp/ui/settings/SettingsPage.hpp"
#include "VarneloApp/viewmodel/settings/AudioRetentionSettingsForm.hpp"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace varnelo {

class RecorderViewModel;

// The audio retention pane of the settings window: never, or after a number of days, saved
// with its own button; the setting in force is loaded each time the pane appears.
class AudioRetentionSettingsPage : public SettingsPage {
    Q_OBJECT

public:
    explicit AudioRetentionSettingsPage(RecorderViewModel& model, QWidget* parent = nullptr);

    QComboBox* removalChoice() const { return removal_; }
    QLineEdit* daysField() const { return days_; }
    QWidget* daysRow() const { return daysRow_; }
    QPushButton* saveButton() const { return save_; }

private:
    void load() override;
    void render() override;

    RecorderViewModel& model_;
    AudioRetentionSettingsForm form_;
    QComboBox* removal_;
    QWidget* daysRow_;
    QLineEdit* days_;
    QPushButton* save_;
};

}  // namespace varnelo
