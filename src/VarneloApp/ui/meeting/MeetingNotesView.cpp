/*
 * Builds the notes tab: a title row with save status and a save button, the meeting metadata
 * editor, a divider, and a notes editor on a rounded panel, followed by a hint. Edits in either
 * editor go straight to MeetingDetail through setMetadata and setDraft. Render pulls the draft,
 * metadata, field definitions, status text and whether saving is possible back from the state. The
 * owner calls render again while this view stays shown, and render rewrites an editor's contents
 * only where they differ from the state.
 */
#include "VarneloApp/ui/meeting/MeetingNotesView.hpp"

#include "VarneloApp/ui/parts/AppButtonStyle.hpp"
#include "VarneloApp/ui/parts/ExactTextEdit.hpp"
#include "VarneloApp/ui/parts/MeetingDivider.hpp"
#include "VarneloApp/ui/details/MeetingMetadataEditorView.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/parts/PanelPainter.hpp"
#include "VarneloApp/viewmodel/meeting/MeetingDetail.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace varnelo {
namespace {

using TextStyle = MeetingTheme::TextStyle;

// The notes editor's rounded panel.
class NotesPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        // Fills the widget with the panel colour at the theme's panel radius.
        PanelPainter::paint(*this, MeetingTheme::colour(MeetingTheme::Colour::panel, this), MeetingTheme::panelRadius);
    }
};

}  // namespace

MeetingNotesView::MeetingNotesView(MeetingDetail& state, QWidget* parent) : QWidget(parent), state_(state) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(makeTitleRow());
    details_ = new MeetingMetadataEditorView(this);
    connect(details_, &MeetingMetadataEditorView::metadataEdited, this,
            [this](const MeetingMetadata& metadata) { state_.setMetadata(metadata); });
    column->addWidget(details_);
    // The divider has 4 more room above and below than the column's spacing.
    column->addSpacing(4);
    column->addWidget(new MeetingDivider(this));
    column->addSpacing(4);
    column->addWidget(MeetingTheme::label(QStringLiteral("Deine Notizen"), TextStyle::headline, this));
    column->addWidget(makeEditor());
    QLabel* help = MeetingTheme::label(
        QStringLiteral("Angaben und Notizen werden nach spätestens einer Minute automatisch gespeichert. „Speichern“ "
                       "sichert sofort. Kopieren und Export verwenden deine aktuellen Eingaben."),
        TextStyle::callout, this);
    MeetingTheme::makeSecondary(help);
    help->setWordWrap(true);
    column->addWidget(help);
    render();
}

QWidget* MeetingNotesView::makeTitleRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MeetingTheme::label(QStringLiteral("Meeting-Angaben & Notizen"), TextStyle::headline, row));
    layout->addStretch(1);
    status_ = MeetingTheme::label({}, TextStyle::caption, row);
    MeetingTheme::makeSecondary(status_);
    layout->addWidget(status_);
    save_ = new QPushButton(QStringLiteral("Speichern"), row);
    AppButtonStyle::apply(save_, AppButtonStyle::Look::meetingControl);
    save_->setToolTip(QStringLiteral("Speichern (Strg+S)"));
    // The button calls save directly; render keeps it disabled whenever canSave is false.
    connect(save_, &QPushButton::clicked, this, [this] { state_.save(); });
    // Saves at once, wherever the focus is in the window; with nothing to save it does nothing.
    auto* shortcut = new QShortcut(QKeySequence::Save, this);
    connect(shortcut, &QShortcut::activated, this, [this] {
        // The shortcut stays active while the button is disabled, so it checks canSave itself.
        if (state_.canSave()) state_.save();
    });
    layout->addWidget(save_);
    return row;
}

QWidget* MeetingNotesView::makeEditor() {
    auto* panel = new NotesPanel(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(12, 12, 12, 12);
    editor_ = new ExactTextEdit(panel);
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setLineSpacing(lineSpacing);
    editor_->setPlaceholderText(QString::fromUtf8(placeholder));
    editor_->setAccessibleName(QStringLiteral("Meeting-Notizen"));
    // Tab moves the focus on instead of inserting a tab character.
    editor_->setTabChangesFocus(true);
    // The panel shows through; the text keeps following the scheme's palette.
    QPalette clear = editor_->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    editor_->setPalette(clear);
    // Gives the notes panel at least 300 pixels of height, even when it is empty.
    panel->setMinimumHeight(300);
    layout->addWidget(editor_);
    // What was typed, exactly: showing stored notes must never change them.
    connect(editor_, &QTextEdit::textChanged, this, [this] { state_.setDraft(editor_->exactText().toStdString()); });
    return panel;
}

void MeetingNotesView::render() {
    const QString draft = QString::fromStdString(state_.draft());
    // Only a change from elsewhere replaces the text; typing keeps the cursor where it is.
    if (editor_->exactText() != draft) editor_->setExactText(draft);
    // Field definitions come from the library; when it has none, the editor gets an empty list.
    details_->setDefinitions(state_.model().libraryState().customFields.value_or(std::vector<MeetingFieldDefinition>{}));
    const MeetingMetadata metadata = state_.metadata();
    // As with the draft, unchanged metadata is not written back, so an edit in progress is left
    // alone.
    if (details_->metadata() != metadata) details_->setMetadata(metadata);
    status_->setText(QString::fromStdString(state_.saveStatusText()));
    // The status text and the button's enabled state are refreshed on every render.
    save_->setEnabled(state_.canSave());
}

}  // namespace varnelo
