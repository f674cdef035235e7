#pragma once

#include "VarneloApp/processing/ModelSetupController.hpp"
#include "VarneloApp/processing/ModelSetupState.hpp"

#include <QDialog>

#include <vector>

class QLabel;
class QFrame;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace varnelo {

class SetupSymbol;

// The set-up sheet: what the app needs, the three models with their state and size, the
// progress of a running installation, the last error, and the buttons to download, pause,
// retry, check and repair, close or finish. It is shown while the controller's `isPresented`
// holds; closing it (a close button or Escape) clears that flag and never stops a run.
class ModelSetupView : public QDialog {
    Q_OBJECT

public:
    // A fixed share of the bar per byte would overflow Qt's int range for 3.35 GB; the bar
    // counts ten-thousandths instead.
    static constexpr int progressSteps = 10000;

    explicit ModelSetupView(ModelSetupController& setup, QWidget* parent = nullptr);

    // Draws the face of `state` (the controller's state on every change of it).
    void render(const ModelSetupState& state);

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct ModelRow {
        std::string id;
        SetupSymbol* symbol;
    };

    void buildModelRows(const ModelSetupState& state);
    void renderProgress(const ModelSetupState& state);
    void renderButtons(const ModelSetupState& state);
    void refresh();

    ModelSetupController& setup_;
    SetupSymbol* symbol_;
    QLabel* title_;
    QWidget* modelBox_;
    QVBoxLayout* modelList_;
    std::vector<ModelRow> rows_;
    QWidget* progressBox_;
    QProgressBar* progressBar_;
    QLabel* progressCaption_;
    QLabel* pausedText_;
    QLabel* errorText_;
    QPushButton* closeButton_;
    QPushButton* pauseButton_;
    QPushButton* repairButton_;
    QPushButton* doneButton_;
    QPushButton* retryButton_;
    QPushButton* downloadButton_;
    ChangeObservers::Subscription subscription_;
};

}  // namespace varnelo
