#pragma once

#include "VarneloApp/support/ChangeObservers.hpp"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace varnelo {

class SidebarListModel;
class SidebarListView;
class Workspace;

// The workspace's left column on the sidebar colour: the app's name, "Neues Meeting", the
// search field, the list of pinned meetings, meetings and projects, and at the bottom where
// the meetings are kept ("Auf diesem Computer") with the settings button.
class WorkspaceSidebar : public QWidget {
    Q_OBJECT

public:
    static constexpr int smallestWidth = 220;
    static constexpr int idealWidth = 260;
    static constexpr int largestWidth = 340;

    explicit WorkspaceSidebar(Workspace& state, QWidget* parent = nullptr);

    QPushButton* newMeetingButton() const { return newMeeting_; }
    QLineEdit* searchField() const { return search_; }
    QToolButton* clearSearchButton() const { return clearSearch_; }
    SidebarListView* list() const { return list_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeNewMeetingButton();
    QWidget* makeSearchRow();
    QWidget* makeFooter();
    // Stands where the list will be until the library has been read.
    QLabel* makeLoadingLabel();
    void showLoading();

    Workspace& state_;
    QPushButton* newMeeting_ = nullptr;
    QLineEdit* search_ = nullptr;
    QToolButton* clearSearch_ = nullptr;
    SidebarListModel* model_;
    SidebarListView* list_;
    QLabel* loading_ = nullptr;
    ChangeObservers::Subscription libraryLoaded_;
};

}  // namespace varnelo
