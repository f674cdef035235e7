/*
 * Keeps a system tray icon and its context menu in step with the recorder view model. The
 * constructor subscribes to the model's recording changes, and each change reruns render. Render
 * derives a menu state from the model, swaps the icon, and rebuilds the menu from that state's
 * entries. A chosen entry hands its action to the Perform callback given at construction.
 */
#include "VarneloApp/ui/shell/MeetingTrayIcon.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/parts/SymbolImage.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

namespace varnelo {
namespace {

QIcon trayIcon(MeetingMenu::Symbol symbol) {
    // Panels are light or dark: a mid grey reads on both, the recording's red anyway.
    return symbol == MeetingMenu::Symbol::record
               ? SymbolImage::icon(Symbol::record, MeetingTheme::colour(MeetingTheme::Colour::red, ColorScheme::dark))
               : SymbolImage::icon(Symbol::waveform, QColor(0x9a, 0x9a, 0xa0));
}

// An action text is read for mnemonics: a literal "&" is doubled.
QString actionText(const std::string& title) {
    return QString::fromStdString(title).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

MeetingTrayIcon::MeetingTrayIcon(RecorderViewModel& model, Perform perform, QObject* parent)
    : QObject(parent), model_(model), perform_(std::move(perform)), menu_(new QMenu), icon_(new QSystemTrayIcon(this)) {
    icon_->setToolTip(QStringLiteral("Tessivo"));
    icon_->setContextMenu(menu_);
    recording_ = model_.observe(RecorderChange::recording, [this] { render(); });
    // The first render runs here, so the icon and menu have content before the icon is shown.
    render();
    icon_->show();
}

MeetingTrayIcon::~MeetingTrayIcon() {
    delete menu_;
}

void MeetingTrayIcon::render() {
    const MeetingMenu::State state = MeetingMenu::State::of(model_);
    icon_->setIcon(trayIcon(MeetingMenu::symbol(state)));
    // Clearing deletes the actions the menu created, and their connections go with them, so
    // handlers never pile up across renders.
    menu_->clear();
    for (const MeetingMenu::Entry& entry : MeetingMenu::entries(state)) {
        if (entry.separator) {
            menu_->addSeparator();
            continue;
        }
        QAction* action = menu_->addAction(actionText(entry.title));
        action->setEnabled(entry.enabled);
        if (entry.action == MeetingMenu::Action::none) continue;
        // The action is captured by value because `entry` only lives for this loop pass.
        connect(action, &QAction::triggered, this, [this, chosen = entry.action] { perform_(chosen); });
    }
}

}  // namespace varnelo
