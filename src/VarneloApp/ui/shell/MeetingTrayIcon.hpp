#pragma once

#include "VarneloApp/support/ChangeObservers.hpp"
#include "VarneloApp/viewmodel/workspace/MeetingMenu.hpp"

#include <QObject>

#include <functional>

class QMenu;
class QSystemTrayIcon;

namespace varnelo {

class RecorderViewModel;

// The app's tray icon and its menu, drawn from the recorder's state on every change of it;
// the chosen entry's action goes to whoever made the icon.
class MeetingTrayIcon : public QObject {
    Q_OBJECT

public:
    using Perform = std::function<void(MeetingMenu::Action)>;

    MeetingTrayIcon(RecorderViewModel& model, Perform perform, QObject* parent = nullptr);
    ~MeetingTrayIcon() override;

    QMenu& menu() const { return *menu_; }
    QSystemTrayIcon& icon() const { return *icon_; }

private:
    void render();

    RecorderViewModel& model_;
    Perform perform_;
    QMenu* menu_;
    QSystemTrayIcon* icon_;
    ChangeObservers::Subscription recording_;
};

}  // namespace varnelo
