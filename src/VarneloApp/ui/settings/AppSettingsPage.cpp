/*
 * Builds the settings window's content as one scrolling column of headed sections. The general
 * section is made here and the others come from the pane classes; section wraps each one in a
 * header and a QuietPanel. Form state lives in an AppSettingsForm: the widgets pass user actions
 * to it and then call render. render copies the form's state back into the widgets and enables or
 * disables the sections that depend on the database. It runs on construction and whenever the
 * recorder reports a recording change.
 */
#include "VarneloApp/ui/settings/AppSettingsPage.hpp"

#include "MeetingCore/RuntimeProfile.hpp"
#include "VarneloApp/ui/settings/AudioRetentionSettingsPage.hpp"
#include "VarneloApp/ui/settings/MeetingFieldsSettingsPage.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/parts/QuietPanel.hpp"
#include "VarneloApp/ui/settings/SettingsRow.hpp"
#include "VarneloApp/ui/settings/SpeechSettingsPage.hpp"
#include "VarneloApp/ui/settings/SummarySettingsPage.hpp"
#include "VarneloApp/ui/parts/ThemedLabel.hpp"
#include "VarneloApp/ui/settings/TranscriptAppearanceSettingsPage.hpp"
#include "VarneloApp/viewmodel/ports/DesktopShell.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace varnelo {
namespace {

// The view's size is passed explicitly because a string_view need not be null-terminated.
QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

QString pathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// A path the user can select and copy. It wraps at its blanks; a part too long for the window
// is cut at the window's edge (selecting still copies it whole) rather than widening the form.
QLabel* selectablePath(QWidget* parent) {
    QLabel* path = SettingsRow::note(QString(), parent);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The label is Ignored horizontally so a long path cannot widen the form, since the scroll
    // area never scrolls sideways.
    path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return path;
}

}  // namespace

AppSettingsPage::AppSettingsPage(RecorderViewModel& model, UserPreferences& preferences,
                                 TranscriptAppearance& transcriptDisplay, FolderChooser& folders,
                                 DesktopShell& shell, QWidget* parent)
    : SettingsPage(0, Edits::held, parent), model_(model), shell_(shell), form_(preferences, folders, model.root()) {
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With horizontal scrolling off and the page resizable, the page is squeezed to the viewport
    // width, which is why long paths must be able to shrink.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column()->addWidget(scroll);

    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(18);
    column->addWidget(generalSection());

    // Each pane is created without a parent and placed in a panel by section. The pane pointers
    // kept here are what render later passes to sectionOf to enable or disable whole sections.
    retention_ = new AudioRetentionSettingsPage(model_);
    column->addWidget(section(QStringLiteral("Audioaufbewahrung"), retention_));
    transcript_ = new TranscriptAppearanceSettingsPage(transcriptDisplay);
    column->addWidget(section(QStringLiteral("Transkript-Darstellung"), transcript_));
    fields_ = new MeetingFieldsSettingsPage(model_);
    column->addWidget(section(QStringLiteral("Eigene Meeting-Felder"), fields_));
    speech_ = new SpeechSettingsPage(model_.inference());
    column->addWidget(section(QStringLiteral("Transkription"), speech_));
    summary_ = new SummarySettingsPage(model_.inference());
    column->addWidget(section(QStringLiteral("Zusammenfassung"), summary_));
    column->addWidget(section(
        QStringLiteral("Berechtigungen"),
        SettingsRow::note(QStringLiteral("Quellen und Pegelvorschau starten in „Neues Meeting“ automatisch. Das System "
                                         "fragt bei Bedarf nach Mikrofon- und Audiofreigaben. Die Vorschau speichert kein "
                                         "Audio."),
                          nullptr, MeetingTheme::TextStyle::callout)));
    column->addWidget(SettingsRow::note(
        QStringLiteral("Tessivo 0.4 · Entwicklungsstand\nAudioaufnahme auf diesem Gerät noch nicht abgenommen."), page));
    column->addStretch(1);
    scroll->setWidget(page);

    // The subscription is kept in busy_. On each recording change render runs again, which is how
    // the retention section follows the busy state.
    busy_ = model_.observe(RecorderChange::recording, [this] { render(); });
    // The first render makes the widgets show the form's state before any change arrives.
    render();
}

AppSettingsPage::~AppSettingsPage() = default;

QWidget* AppSettingsPage::generalSection() {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    appearance_ = new QComboBox;
    // Items are added in appearanceOptions order, so a combo index is also an index into that
    // array; the activated handler and render both rely on this.
    for (const auto& option : AppSettingsForm::appearanceOptions) appearance_->addItem(text(option.label));
    layout->addWidget(SettingsRow::labelled(QStringLiteral("Erscheinungsbild"), appearance_, content));
    layout->addWidget(SettingsRow::labelled(QStringLiteral("Speicherung"),
                                            MeetingTheme::label(QStringLiteral("Nur auf diesem Computer"),
                                                                MeetingTheme::TextStyle::body),
                                            content));
    layout->addWidget(SettingsRow::labelled(QStringLiteral("Ausgabe"),
                                            MeetingTheme::label(text(RuntimeProfile::name), MeetingTheme::TextStyle::body),
                                            content));
    layout->addWidget(SettingsRow::note(QStringLiteral("Lokale KI startet auf Intel nach Aufnahmeende. Die Verarbeitung "
                                                       "kann länger als das Gespräch dauern."),
                                        content));
    runningFolder_ = selectablePath(content);
    runningFolder_->setText(pathText(form_.runningRoot()));
    layout->addWidget(runningFolder_);

    auto* buttons = new QHBoxLayout;
    openFolder_ = new QPushButton(QStringLiteral("Lokalen Datenordner öffnen"), content);
    chooseFolder_ = new QPushButton(QStringLiteral("Speicherordner wählen …"), content);
    buttons->addWidget(openFolder_);
    buttons->addWidget(chooseFolder_);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    pending_ = new QWidget(content);
    auto* pending = new QVBoxLayout(pending_);
    pending->setContentsMargins(0, 0, 0, 0);
    pendingFolder_ = selectablePath(pending_);
    pending->addWidget(pendingFolder_);
    discard_ = new QPushButton(QStringLiteral("Ordnerwechsel verwerfen"), pending_);
    auto* discardRow = new QHBoxLayout;
    discardRow->addWidget(discard_);
    discardRow->addStretch(1);
    pending->addLayout(discardRow);
    layout->addWidget(pending_);

    layout->addWidget(SettingsRow::note(
        QStringLiteral("Der Ordner enthält Meetings, Audio und Transkripte. Ein Wechsel gilt ab dem nächsten App-Start. "
                       "Vorhandene Daten bleiben im bisherigen Ordner und werden nicht automatisch verschoben. Die Modelle "
                       "behalten ihren Speicherort."),
        content));
    storageError_ = new ThemedLabel(MeetingTheme::TextStyle::caption, MeetingTheme::Colour::red, content);
    layout->addWidget(storageError_);

    // activated fires only for user choices, not for render's setCurrentIndex, so this handler
    // does not loop back into itself.
    connect(appearance_, &QComboBox::activated, this, [this](int index) {
        form_.setAppearance(AppSettingsForm::appearanceOptions[static_cast<std::size_t>(index)].value);
        render();
    });
    connect(openFolder_, &QPushButton::clicked, this, [this] { shell_.openFolder(form_.runningRoot()); });
    connect(chooseFolder_, &QPushButton::clicked, this, [this] {
        // The folder chooser may answer after this handler returns. The QPointer turns null if the
        // page is destroyed in the meantime, so the callback renders only a living page.
        const QPointer<AppSettingsPage> self(this);
        form_.chooseDataDirectory([self] {
            if (self != nullptr) self->render();
        });
    });
    // Discarding changes the form's pending state, and render then sets the pending line's
    // visibility and text from it.
    connect(discard_, &QPushButton::clicked, this, [this] {
        form_.discardFolderChange();
        render();
    });
    return section(QStringLiteral("Allgemein"), content);
}

// Each section is a headline label over a QuietPanel holding the content; sectionOf depends on
// this nesting.
QWidget* AppSettingsPage::section(const QString& header, QWidget* content) {
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(MeetingTheme::label(header, MeetingTheme::TextStyle::headline, section));
    layout->addWidget(new QuietPanel(content, section));
    return section;
}

// This depends on the panel holding the pane as a direct child; if QuietPanel nested it deeper,
// this would return the wrong widget.
QWidget* AppSettingsPage::sectionOf(const QWidget* pane) const {
    // Pane → its panel → the section.
    return pane->parentWidget()->parentWidget();
}

void AppSettingsPage::render() {
    const std::string appearance = form_.appearance();
    // A stored value that names no option chooses none.
    int chosen = -1;
    // The loop does not stop at a match, so if two options share a value the later one is shown.
    for (std::size_t index = 0; index < AppSettingsForm::appearanceOptions.size(); ++index) {
        if (AppSettingsForm::appearanceOptions[index].value == appearance) chosen = static_cast<int>(index);
    }
    appearance_->setCurrentIndex(chosen);
    // The pending path text is refreshed even while its line is hidden, so it is already right
    // when a change appears.
    pending_->setVisible(form_.storageChangePending());
    pendingFolder_->setText(text(AppSettingsForm::pendingPrefix) + pathText(form_.nextDataDirectory()));
    showError(storageError_, form_.storageError());

    // Without a job database, the retention, fields, speech and summary sections are disabled.
    const bool storage = model_.database() != nullptr;
    // Retention is also locked while the recording reports busy. The transcript display section is
    // never touched here and stays enabled.
    sectionOf(retention_)->setEnabled(storage && !model_.recording().isBusy());
    sectionOf(fields_)->setEnabled(storage);
    sectionOf(speech_)->setEnabled(storage);
    sectionOf(summary_)->setEnabled(storage);
}

}  // namespace varnelo
