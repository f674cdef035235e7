#pragma once

#include <QAccessibleWidget>

namespace varnelo {

// What screen readers find of the meeting's content tabs: a page tab list whose page tabs are
// named by their titles, report the chosen one as selected, and switch through their action as
// a click does. The tabs are buttons that the bar draws as chips; without this they read as
// check boxes whose "Toggle" changes nothing.
class MeetingContentTabAccessible : public QAccessibleWidget {
public:
    // `widget` is the tab bar (a page tab list) or one of its buttons (a page tab).
    explicit MeetingContentTabAccessible(QWidget* widget);

    // Makes every content tab bar and its tabs answer with this interface; once per process is enough.
    static void install();

    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
};

}  // namespace varnelo
