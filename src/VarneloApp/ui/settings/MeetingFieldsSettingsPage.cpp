/*
 * Edits the library's custom meeting fields through a MeetingFieldsSettingsForm that holds the
 * working list. renderRows rebuilds one row of widgets per field and wires each row to the form by
 * the field's id. render only updates enabled states and texts. After typing it is called alone;
 * after add, move, remove, load and a finished save it is called together with renderRows. Saving
 * ends through a callback, and while the form reports isSaving, render makes the names and the
 * new-name field read-only.
 */
#include "VarneloApp/ui/settings/MeetingFieldsSettingsPage.hpp"

#include "VarneloApp/ui/parts/LaterRemoval.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/settings/SettingsRow.hpp"
#include "VarneloApp/ui/parts/SymbolButton.hpp"
#include "VarneloApp/ui/parts/Symbol.hpp"
#include "VarneloApp/ui/parts/TextEntry.hpp"
#include "VarneloApp/ui/parts/ThemedLabel.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace varnelo {
namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

}  // namespace

MeetingFieldsSettingsPage::MeetingFieldsSettingsPage(RecorderViewModel& model, QWidget* parent)
    : SettingsPage(12, Edits::held, parent), model_(model) {
    QVBoxLayout* layout = column();
    layout->addWidget(SettingsRow::note(
        QStringLiteral("Teilnehmer sind immer vorhanden. Ergänze eigene Freitextfelder, etwa Projekt oder Kunde. Sie "
                       "erscheinen vor der Aufnahme und oberhalb der Notizen."),
        this, MeetingTheme::TextStyle::callout));

    rowList_ = new QVBoxLayout;
    rowList_->setSpacing(12);
    layout->addLayout(rowList_);

    auto* addRow = new QHBoxLayout;
    newName_ = new QLineEdit(this);
    newName_->setPlaceholderText(QStringLiteral("Neuer Feldname"));
    newName_->setAccessibleName(QStringLiteral("Neuer Feldname"));
    add_ = new QPushButton(QStringLiteral("Feld hinzufügen"), this);
    addRow->addWidget(newName_, 1);
    addRow->addWidget(add_);
    layout->addLayout(addRow);

    auto* saveRow = new QHBoxLayout;
    status_ = MeetingTheme::label(QString(), MeetingTheme::TextStyle::caption, this);
    MeetingTheme::makeSecondary(status_);
    save_ = new QPushButton(QStringLiteral("Felder speichern"), this);
    saveRow->addWidget(status_);
    saveRow->addStretch(1);
    saveRow->addWidget(save_);
    layout->addLayout(saveRow);

    error_ = new ThemedLabel(MeetingTheme::TextStyle::callout, MeetingTheme::Colour::red, this);
    layout->addWidget(error_);
    layout->addWidget(SettingsRow::note(
        QStringLiteral("Beim Entfernen eines Feldes bleiben ausgefüllte Werte in bestehenden Meetings erhalten."), this));

    // Both Return and the button use this. Adding changes the list, so the rows are rebuilt before
    // the states are rendered.
    const auto add = [this] {
        form_.add();
        renderRows();
        render();
    };
    TextEntry::connect(newName_, this, [this](const QString& name) {
        form_.setNewName(name.toStdString());
        render();
    });
    // Return adds (or explains) even while the button is disabled.
    connect(newName_, &QLineEdit::returnPressed, this, add);
    connect(add_, &QPushButton::clicked, this, add);
    // The pane stays as it is, still, until the library has the list in its file.
    connect(save_, &QPushButton::clicked, this, [this] {
        form_.save(model_, [this] {
            renderRows();
            render();
        });
        // Rendering at once makes the form's saving state visible right after save is called.
        render();
    });
    // The status follows the library's list as it is now.
    library_ = model_.observe(RecorderChange::library, [this] { render(); });
    renderRows();
    render();
}

QString MeetingFieldsSettingsPage::status() const {
    return status_->text();
}

QString MeetingFieldsSettingsPage::error() const {
    return error_->text();
}

void MeetingFieldsSettingsPage::load() {
    form_.load(model_.libraryState().customFields);
    renderRows();
}

void MeetingFieldsSettingsPage::renderRows() {
    // The old rows are removed through removeWidgetsLater because renderRows is called from the
    // click handlers of those same rows' buttons.
    removeWidgetsLater(*rowList_);
    // rows_ is emptied at once, so render never touches the rows being removed.
    rows_.clear();
    for (const MeetingFieldDefinition& field : form_.fields()) {
        const QString name = text(field.name);
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto* edit = new QLineEdit(name, row);
        edit->setPlaceholderText(QStringLiteral("Feldname"));
        edit->setAccessibleName(QStringLiteral("Feldname %1").arg(name));
        auto* up = new SymbolButton(Symbol::chevronUp, QStringLiteral("Feld %1 nach oben").arg(name), row);
        auto* down = new SymbolButton(Symbol::chevronDown, QStringLiteral("Feld %1 nach unten").arg(name), row);
        auto* remove = new SymbolButton(Symbol::minusCircle, QStringLiteral("Feld %1 entfernen").arg(name), row);
        for (QWidget* part : std::initializer_list<QWidget*>{edit, up, down, remove}) line->addWidget(part, part == edit ? 1 : 0);
        // Handlers capture the field's id rather than its position, so they stay correct after a
        // move reorders the list.
        const Uuid id = field.id;
        // Renaming renders only the states and does not rebuild the rows, since a rebuild would
        // destroy the field being typed in.
        TextEntry::connect(edit, this, [this, id, edit](const QString& typed) {
            form_.rename(id, typed.toStdString());
            edit->setAccessibleName(QStringLiteral("Feldname %1").arg(typed));
            render();
        });
        // An offset of -1 moves a field up and 1 moves it down; the rows are then rebuilt in the
        // new order.
        const auto moved = [this, id](int offset) {
            form_.move(id, offset);
            renderRows();
            render();
        };
        connect(up, &QToolButton::clicked, this, [moved] { moved(-1); });
        connect(down, &QToolButton::clicked, this, [moved] { moved(1); });
        connect(remove, &QToolButton::clicked, this, [this, id] {
            form_.remove(id);
            renderRows();
            render();
        });
        rowList_->addWidget(row);
        // rows_ follows the form's order, with one entry per field.
        rows_.push_back({id, edit, up, down, remove});
    }
}

void MeetingFieldsSettingsPage::render() {
    // The library's list is read anew on each render, so a library change reported to the
    // constructor's observer updates the status and save button.
    const auto& library = model_.libraryState().customFields;
    const bool still = form_.isSaving();
    for (const Row& row : rows_) {
        // While saving, names are read-only and remove is off; up and down follow canMove, which
        // the form decides.
        row.name->setReadOnly(still);
        row.up->setEnabled(form_.canMove(row.id, -1));
        row.down->setEnabled(form_.canMove(row.id, 1));
        row.remove->setEnabled(!still);
    }
    const QString name = text(form_.newName());
    TextEntry::show(newName_, name);
    newName_->setReadOnly(still);
    add_->setEnabled(form_.canAdd());
    status_->setText(text(form_.status(library)));
    save_->setEnabled(form_.canSave(library));
    showError(error_, form_.error());
}

}  // namespace varnelo
