#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace varnelo {

class SymbolView;

// The row of one project in the workspace sidebar: a chevron, a folder and the name, which
// expand or collapse the project's meetings when clicked, and an add button that starts a new
// meeting in the project. The add symbol shows while the pointer is over the row, a meeting is
// dragged over it or the add button has keyboard focus; its place and click area stay either
// way. The workspace owns the expanded and drop states and the actions.
class ProjectSidebarLabel : public QWidget {
    Q_OBJECT

public:
    ProjectSidebarLabel(const QString& name, bool targeted, bool expanded, QWidget* parent = nullptr);

    void setName(const QString& name);
    void setTargeted(bool targeted);
    void setExpanded(bool expanded);
    bool addSymbolShown() const;
    QToolButton* addButton() const { return addButton_; }

Q_SIGNALS:
    void toggleExpanded();
    void addMeeting();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();

    QString name_;
    bool targeted_;
    bool expanded_;
    bool hovered_ = false;
    bool plusFocused_ = false;
    QPushButton* expandButton_;
    SymbolView* chevron_;
    QLabel* nameLabel_;
    QToolButton* addButton_;
    SymbolView* plus_;
};

}  // namespace varnelo
