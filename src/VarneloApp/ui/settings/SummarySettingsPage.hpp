#pragma once

#include "VarneloApp/support/ChangeObservers.hpp"
#include "VarneloApp/ui/settings/SettingsPage.hpp"
#include "VarneloApp/viewmodel/settings/SummarySettingsForm.hpp"

class QPlainTextEdit;
class QPushButton;

namespace varnelo {

class InferenceController;
class ThemedLabel;

// The summary pane: the base prompt of every new summary with its character counter against
// the limit of 3,000, "Standard einsetzen" and "Speichern". The stored prompt is loaded each
// time the pane appears.
class SummarySettingsPage : public SettingsPage {
    Q_OBJECT

public:
    explicit SummarySettingsPage(InferenceController& inference, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return editor_; }
    ThemedLabel* counter() const { return counter_; }
    QPushButton* defaultButton() const { return default_; }
    QPushButton* saveButton() const { return save_; }

private:
    void load() override;
    void render() override;

    InferenceController& inference_;
    SummarySettingsForm form_;
    QPlainTextEdit* editor_;
    ThemedLabel* counter_;
    QPushButton* default_;
    QPushButton* save_;
    ChangeObservers::Subscription stored_;
};

}  // namespace varnelo
