#pragma once

#include "VarneloApp/processing/ChangeObservers.hpp"
#include "VarneloApp/support/Executor.hpp"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace varnelo {

struct MeetingEntry;
class ElidedLabel;
class WorkspaceState;

// The workspace's right column on the canvas colour: a top bar with the selected meeting's
// title (else "Neues Meeting"), while recording the indicator that leads back to the recording's
// meeting ("Pausiert" or "Aufnahme läuft"), and "Lokal"; under a hairline the selected
// meeting's view, or the new-meeting screen when no meeting of the library is selected. A
// meeting's view is made anew for each meeting shown and kept while that meeting stays
// selected.
class WorkspaceDetailColumn : public QWidget {
    Q_OBJECT

public:
    // Makes the view of one meeting for this column (the meeting view plugs in here). It reads
    // and writes the content tab that carries over from meeting to meeting through the state.
    using MeetingViewFactory = std::function<QWidget*(WorkspaceState& state, const MeetingEntry& meeting, QWidget* parent)>;

    static constexpr int topBarHeight = 52;

    WorkspaceDetailColumn(WorkspaceState& state, Executor& main, QWidget* parent = nullptr);

    // Replaces the meeting view; the meeting shown now gets a view of the new kind.
    void setMeetingViewFactory(MeetingViewFactory factory);
    // Until the meeting view exists: a quiet panel with the meeting's title.
    static QWidget* placeholderView(WorkspaceState& state, const MeetingEntry& meeting, QWidget* parent);

    ElidedLabel* title() const { return title_; }
    QPushButton* recordingIndicator() const { return indicator_; }
    // The meeting's view or the new-meeting screen.
    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeTopBar();
    void render();
    void showContent();

    WorkspaceState& state_;
    Executor& main_;
    MeetingViewFactory factory_ = placeholderView;
    ElidedLabel* title_ = nullptr;
    QPushButton* indicator_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QWidget* content_ = nullptr;
    // Which content is shown: a meeting's id, or the new-meeting screen (empty).
    std::string shownMeeting_;
    bool contentMade_ = false;
    std::vector<ChangeObservers::Subscription> subscriptions_;
};

}  // namespace varnelo
