#pragma once

#include <QAccessibleInterface>
#include <QPointer>

#include <cstddef>

namespace varnelo {

class TranscriptBlockList;

// "Korrigieren" of one card, as screen readers see it: a push button named after its text,
// described by the card's header line, pressed through its action. The list draws the card
// itself, so the button exists only as this interface.
class TranscriptCorrectionAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TranscriptCorrectionAccessible(TranscriptBlockList* list, std::size_t block);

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
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<TranscriptBlockList> list_;
    std::size_t block_;
};

}  // namespace varnelo
