#pragma once

#include "VarneloApp/viewmodel/workspace/SidebarRow.hpp"

#include <QPixmap>
#include <QStyledItemDelegate>

#include <memory>

namespace varnelo {

struct MeetingEntry;
class ProjectSidebarLabel;
class SidebarListModel;

// Draws every row of the workspace sidebar: section headings, empty texts, meeting rows (pin or
// waveform, the title on one line, the red dot of the recording, the selection highlight), the
// projects header with its add button, and project rows, which are the shared project label
// drawn from one hidden instance. It also says where the buttons inside a row lie, so the list
// can tell their clicks apart.
class SidebarRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // Left and right of every row, inside the list.
    static constexpr int listPadding = 12;
    // Between two rows.
    static constexpr int spacing = 4;
    static constexpr int meetingHeight = 36;
    static constexpr int projectIndent = 14;

    explicit SidebarRowDelegate(QObject* parent = nullptr);
    ~SidebarRowDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Where the row's own content lies within the rectangle the list gives it.
    static QRect contentRect(const QRect& itemRect, const QModelIndex& index);
    // The add button of a project row, or the "Neues Projekt" button of the projects header,
    // in a row of rectangle `itemRect`; empty for other rows.
    static QRect buttonRect(const QRect& itemRect, const QModelIndex& index);

    // The row's pointer hover, for the add symbol of project rows.
    void setHovered(const QPersistentModelIndex& index) { hovered_ = index; }

    // What follows the pointer while a meeting is dragged: its symbol and title on the sidebar
    // colour, at most 280 wide.
    static QPixmap dragPreview(const MeetingEntry& meeting, const QWidget* widget);

private:
    // A row's height, the spacing below it included.
    static int heightOf(SidebarRow::Kind kind);
    void paintMeeting(QPainter* painter, const QRect& rect, const MeetingEntry& meeting, const SidebarListModel& model,
                      const QWidget* widget) const;
    void paintProject(QPainter* painter, const QRect& rect, const QModelIndex& index, const SidebarListModel& model,
                      bool keyboardOnRow) const;
    void paintProjectsHeader(QPainter* painter, const QRect& itemRect, const QModelIndex& index, const QWidget* widget) const;

    std::unique_ptr<ProjectSidebarLabel> stamp_;
    QPersistentModelIndex hovered_;
};

}  // namespace varnelo
