#pragma once

#include "VarneloApp/support/ChangeObservers.hpp"

#include <QWidget>

#include <optional>
#include <string>

class QLabel;
class QPushButton;

namespace varnelo {

class RecorderViewModel;
class SymbolView;

// The strip across the top of the main window while the data folder, its stores or the
// library could not be opened at start-up: what failed, that nothing saved was touched, and
// the way to the settings, where another data folder is chosen for the next start. It stays
// above every screen of the workspace for as long as the failure holds, and takes no space
// otherwise.
class StartupFailureBanner : public QWidget {
    Q_OBJECT

public:
    explicit StartupFailureBanner(RecorderViewModel& model, QWidget* parent = nullptr);

    QLabel* failure() const { return failure_; }
    QPushButton* settingsButton() const { return settings_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void present(const std::optional<std::string>& failure);

    SymbolView* symbol_;
    QLabel* failure_;
    QLabel* advice_;
    QPushButton* settings_;
    ChangeObservers::Subscription libraryLoaded_;
};

}  // namespace varnelo
