#pragma once

#include "VarneloApp/support/ChangeObservers.hpp"
#include "VarneloApp/ui/meeting/MeetingViewServices.hpp"

#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace varnelo {

struct MeetingEntry;
class ElidedLabel;
class Workspace;

// The workspace's right column on the canvas colour: a top bar with the selected meeting's
// title (else "Neues Meeting"), while recording the indicator that leads back to the recording's
// meeting ("Pausiert" or "Aufnahme läuft"), and "Lokal"; under a hairline the selected
// meeting's view, or the new-meeting screen when no meeting of the library is selected. A
// meeting's view is made anew for each meeting shown and kept while that meeting stays
// selected.
class WorkspaceDetailColumn : public QWidget {
    Q_OBJECT

public:
    static constexpr int topBarHeight = 52;

    WorkspaceDetailColumn(Workspace& state, const MeetingViewServices& services, QWidget* parent = nullptr);

    ElidedLabel* title() const { return title_; }
    QPushButton* recordingIndicator() const { return indicator_; }
    // The meeting's view (a MeetingDetailView) or the new-meeting screen.
    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeTopBar();
    void render();
    void showContent();
    // The view of `meeting`; its content tab carries over from meeting to meeting through the state.
    QWidget* meetingView(const MeetingEntry& meeting);

    Workspace& state_;
    MeetingViewServices services_;
    ElidedLabel* title_ = nullptr;
    QPushButton* indicator_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QWidget* content_ = nullptr;
    // Which content is shown: a meeting's id, or the new-meeting screen (empty).
    std::string shownMeeting_;
    std::vector<ChangeObservers::Subscription> subscriptions_;
};

}  // namespace varnelo
