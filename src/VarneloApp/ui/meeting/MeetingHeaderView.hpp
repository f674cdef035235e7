#pragma once

#include <QWidget>

class QLabel;
class QMenu;
class QToolButton;

namespace varnelo {

class MeetingDetail;
class SymbolView;

// The top of a meeting's pane: the title (selectable, never read as markup), the pin button,
// the "Meeting-Aktionen" menu, the line with date, state and duration, and the project the
// meeting is filed under. It draws `MeetingDetail::header()` and its menu; every choice
// goes back to the state.
class MeetingHeaderView : public QWidget {
    Q_OBJECT

public:
    explicit MeetingHeaderView(MeetingDetail& state, QWidget* parent = nullptr);

    // Draws the header again from the state.
    void render();

    QLabel* title() const { return title_; }
    QLabel* info() const { return info_; }
    QWidget* projectLine() const { return project_; }
    QLabel* projectName() const { return projectName_; }
    QToolButton* pinButton() const { return pin_; }
    QToolButton* actionsButton() const { return actions_; }
    // Filled afresh each time it opens.
    QMenu* actionsMenu() const { return menu_; }
    // What a click on the actions button does.
    void openMenu();

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeTitleRow();
    QWidget* makeProjectLine();
    void fillMenu();
    void paintIcons();

    MeetingDetail& state_;
    QLabel* title_ = nullptr;
    QToolButton* pin_ = nullptr;
    QToolButton* actions_ = nullptr;
    QMenu* menu_ = nullptr;
    QLabel* info_ = nullptr;
    QWidget* project_ = nullptr;
    SymbolView* folder_ = nullptr;
    QLabel* projectName_ = nullptr;
    // The symbols are drawn for `pinned_` (again when the scheme changes).
    bool pinned_ = false;
    bool painted_ = false;
};

}  // namespace varnelo
