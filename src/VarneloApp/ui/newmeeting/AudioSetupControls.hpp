#pragma once

#include "VarneloApp/support/ChangeObservers.hpp"

#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;

namespace varnelo {

class SourceSelection;

// The row shown while an audio source is being prepared (a recording starting, the level
// preview switching): what happens, and "Abbrechen". Takes no room otherwise.
class AudioSetupControls : public QWidget {
    Q_OBJECT

public:
    explicit AudioSetupControls(SourceSelection& sources, QWidget* parent = nullptr);

    QLabel* text() const { return text_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    void render();

    SourceSelection& sources_;
    QLabel* text_;
    QPushButton* cancel_;
    std::vector<ChangeObservers::Subscription> subscriptions_;
};

}  // namespace varnelo
