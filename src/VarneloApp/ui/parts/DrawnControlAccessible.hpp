#pragma once

#include <QAccessibleInterface>
#include <QPointer>
#include <QWidget>

namespace varnelo {

// A control that a widget draws inside itself, as screen readers see it: an object of its own
// below the widget's interface, without children, pressed through its action as a click on it
// does. Subclasses say whether it is still there, what it is called, where it is drawn and what
// pressing it does.
class DrawnControlAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit DrawnControlAccessible(QWidget* owner) : owner_(owner) {}

    bool isValid() const override { return owner_ && exists(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    // The widget that draws the control; null once it is gone.
    QWidget* owner() const { return owner_.data(); }
    // The owner still draws the control.
    virtual bool exists() const = 0;
    virtual void press() = 0;

private:
    QPointer<QWidget> owner_;
};

}  // namespace varnelo
