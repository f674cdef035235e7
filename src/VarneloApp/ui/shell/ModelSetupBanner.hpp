#pragma once

#include "VarneloApp/processing/ModelSetupController.hpp"
#include "VarneloApp/processing/ModelSetupState.hpp"

#include <QWidget>

class QLabel;
class QPushButton;

namespace varnelo {

class SetupSymbol;

// The strip at the top of the main window while the models are missing or being installed;
// its button opens the set-up sheet. It never starts a download itself, and it takes no space
// once the models are ready.
class ModelSetupBanner : public QWidget {
    Q_OBJECT

public:
    explicit ModelSetupBanner(ModelSetupController& setup, QWidget* parent = nullptr);

    // Draws the face of `state` (the controller's state on every change of it).
    void render(const ModelSetupState& state);

protected:
    void changeEvent(QEvent* event) override;

private:
    void colourSymbol();

    ModelSetupController& setup_;
    SetupSymbol* symbol_ = nullptr;
    QLabel* text_;
    QPushButton* openButton_;
    ChangeObservers::Subscription subscription_;
};

}  // namespace varnelo
