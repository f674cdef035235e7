#pragma once

#include <QAccessibleInterface>
#include <QPointer>

#include <cstddef>

namespace varnelo {

class SummaryDocumentView;

// A summary point's "Quelle: „…“" as screen readers see it: a link named after its text that
// opens the cited passages through its action, as a click on it does. The document draws the
// link inside its text, so the link exists only as this interface.
class SummarySourceAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    SummarySourceAccessible(SummaryDocumentView* view, std::size_t source);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<SummaryDocumentView> view_;
    std::size_t source_;
};

}  // namespace varnelo
