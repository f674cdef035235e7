#include "VarneloApp/ui/parts/TextEntry.hpp"

#include <QLineEdit>

namespace varnelo {
namespace {

// Set on a field while the state's text is put into it.
constexpr const char* showingState = "varneloShowingState";

}  // namespace

void TextEntry::connect(QLineEdit* field, const QObject* context, std::function<void(const QString&)> entered) {
    QObject::connect(field, &QLineEdit::textChanged, context, [field, entered = std::move(entered)](const QString& text) {
        if (!field->property(showingState).toBool()) entered(text);
    });
}

void TextEntry::show(QLineEdit* field, const QString& text) {
    if (field->text() == text) return;
    field->setProperty(showingState, true);
    field->setText(text);
    field->setProperty(showingState, false);
}

}  // namespace varnelo
