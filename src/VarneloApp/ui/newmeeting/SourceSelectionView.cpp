/*
 * Builds the new-meeting source choice from `SourceSelection`: a grid of three pickers with a
 * refresh button and a busy bar, two hint captions, two preview meters, a status line and an error
 * notice. User choices flow from each picker's `activated` signal into `SourceSelection`. Shown
 * values flow the other way: five change groups of the recorder model each call `render`, which
 * rereads all state from `SourceSelection` and the model. The subscriptions live in
 * `subscriptions_` for the view's lifetime, and `render` also runs once at the end of the
 * constructor to show the initial state.
 */
#include "VarneloApp/ui/newmeeting/SourceSelectionView.hpp"

#include "MeetingCore/Uuid.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/newmeeting/PreviewMeterView.hpp"
#include "VarneloApp/ui/parts/StatusNotice.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"
#include "VarneloApp/viewmodel/newmeeting/SourceSelection.hpp"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace varnelo {
namespace {

using TextStyle = MeetingTheme::TextStyle;

// The label column is at least this wide, so the pickers never start further left than 88, even
// when the labels are short.
constexpr int labelColumnWidth = 88;

// A secondary, word-wrapped caption label, used for both hints and for the preview status line.
QLabel* caption(const QString& text, QWidget* parent) {
    QLabel* label = MeetingTheme::label(text, TextStyle::caption, parent);
    MeetingTheme::makeSecondary(label);
    label->setWordWrap(true);
    return label;
}

// A combo with an accessible name that is wide enough for at least 12 characters plus an icon; it
// grows horizontally but keeps its height.
QComboBox* picker(const QString& title, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setAccessibleName(title);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(12);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return combo;
}

// A missing project id becomes an empty string, so a project entry without id and an unset
// selection compare equal; the projects handler maps an empty string back to no project.
QVariant variantOf(const std::optional<Uuid>& value) {
    return value ? QString::fromStdString(value->text()) : QString();
}
QVariant variantOf(std::int32_t value) { return value; }
QVariant variantOf(const std::string& value) { return QString::fromStdString(value); }

// Whether the picker shows exactly these entries already.
template <class Value>
bool shows(const QComboBox* combo, const std::vector<PickerEntry<Value>>& entries) {
    // Compares position by position: a different count, or different text or data at any index,
    // means the list must be rebuilt. Section titles are expected to carry no data.
    if (combo->count() != static_cast<int>(entries.size())) return false;
    for (int item = 0; item < combo->count(); ++item) {
        const PickerEntry<Value>& entry = entries[static_cast<std::size_t>(item)];
        const QVariant value = entry.section ? QVariant() : variantOf(entry.value);
        if (combo->itemText(item) != QString::fromStdString(entry.text) || combo->itemData(item) != value) return false;
    }
    return true;
}

// Fills the picker when its entries changed (an open list stays as it is otherwise); selects the
// entry of `current` (none when no entry has it). Section titles are shown but cannot be chosen.
template <class Value>
void fill(QComboBox* combo, const std::vector<PickerEntry<Value>>& entries, const Value& current) {
    // Blocks the combo's signals for the whole function, so clearing, refilling and reselecting
    // emit no change signals.
    const QSignalBlocker quiet(combo);
    // Rebuilding only on a real change keeps an open popup and the user's highlighted row intact
    // during frequent re-renders.
    if (!shows(combo, entries)) {
        combo->clear();
        for (const PickerEntry<Value>& entry : entries) {
            combo->addItem(QString::fromStdString(entry.text), entry.section ? QVariant() : variantOf(entry.value));
            if (!entry.section) continue;
            // QComboBox's default model is a QStandardItemModel, so the item just added at the end
            // can be reached and made unselectable.
            auto* items = static_cast<QStandardItemModel*>(combo->model());
            QStandardItem* item = items->item(combo->count() - 1);
            item->setFlags(Qt::NoItemFlags);
            QFont font = combo->font();
            font.setWeight(QFont::DemiBold);
            item->setFont(font);
        }
    }
    // `findData` returns -1 when no entry carries the current value, which leaves the picker with
    // no selection; for example, a microphone that is no longer listed shows as an empty choice
    // rather than as some other device.
    combo->setCurrentIndex(combo->findData(variantOf(current)));
}

}  // namespace

SourceSelectionView::SourceSelectionView(SourceSelection& sources, QWidget* parent)
    : QWidget(parent), sources_(sources) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);

    grid_ = new QWidget(this);
    auto* grid = new QGridLayout(grid_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(16);
    grid->setColumnMinimumWidth(0, labelColumnWidth);
    grid->setColumnStretch(1, 1);
    projects_ = picker(QStringLiteral("Projekt"), grid_);
    applications_ = picker(QStringLiteral("Meeting-Ton"), grid_);
    microphones_ = picker(QStringLiteral("Mikrofon"), grid_);
    // The row index shared by the three picker rows; after the loop it is 3, which is the row of
    // the refresh button.
    int line = 0;
    for (auto [title, combo] : {std::pair{"Projekt", projects_}, std::pair{"Meeting-Ton", applications_},
                                std::pair{"Mikrofon", microphones_}}) {
        QLabel* label = MeetingTheme::label(QString::fromUtf8(title), TextStyle::body, grid_);
        label->setBuddy(combo);
        grid->addWidget(label, line, 0, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(combo, line, 1);
        ++line;
    }
    auto* refreshRow = new QHBoxLayout;
    refreshRow->setSpacing(12);
    refresh_ = new QPushButton(QStringLiteral("Quellen aktualisieren"), grid_);
    refresh_->setFont(MeetingTheme::font(TextStyle::caption, font()));
    activity_ = new QProgressBar(grid_);
    // A range of 0 to 0 makes the bar an indeterminate busy indicator; `render` shows it only
    // while the pickers are disabled.
    activity_->setRange(0, 0);
    activity_->setTextVisible(false);
    activity_->setFixedSize(48, 6);
    activity_->setAccessibleName(QStringLiteral("Audioquelle wird vorbereitet"));
    refreshRow->addWidget(refresh_);
    refreshRow->addWidget(activity_);
    refreshRow->addStretch(1);
    // Placed in the picker column, below the three pickers.
    grid->addLayout(refreshRow, line, 1);
    column->addWidget(grid_);

    wholeSystemHint_ = caption(QString::fromUtf8(SourceSelection::wholeSystemHint), this);
    inPersonHint_ = caption(QString::fromUtf8(SourceSelection::inPersonHint), this);
    column->addWidget(wholeSystemHint_);
    column->addWidget(inPersonHint_);

    auto* preview = new QVBoxLayout;
    preview->setSpacing(12);
    auto* meters = new QHBoxLayout;
    meters->setSpacing(24);
    // The meters start from the current preview values; `render` keeps them up to date.
    microphoneMeter_ = new PreviewMeterView(Symbol::mic, sources_.microphoneMeter(), this);
    meetingMeter_ = new PreviewMeterView(Symbol::speaker, sources_.meetingMeter(), this);
    meters->addWidget(microphoneMeter_, 1);
    meters->addWidget(meetingMeter_, 1);
    preview->addLayout(meters);
    status_ = caption(QString(), this);
    preview->addWidget(status_);
    error_ = new StatusNotice(QString(), true, this);
    preview->addWidget(error_);
    column->addLayout(preview);

    // `activated` fires only on user choices, not on the programmatic `setCurrentIndex` in `fill`,
    // so rendering never feeds back into `SourceSelection`.
    connect(projects_, &QComboBox::activated, this, [this](int position) {
        const QString id = projects_->itemData(position).toString();
        // An empty id (the no-project entry or a section title) chooses no project; any other id
        // is parsed as a Uuid.
        sources_.chooseProject(id.isEmpty() ? std::nullopt : Uuid::parse(id.toStdString()));
    });
    connect(applications_, &QComboBox::activated, this, [this](int position) {
        const QVariant value = applications_->itemData(position);
        // Section titles carry an invalid variant, so they are skipped here.
        if (value.isValid()) sources_.chooseApplication(value.toInt());
    });
    connect(microphones_, &QComboBox::activated, this, [this](int position) {
        sources_.chooseMicrophone(microphones_->itemData(position).toString().toStdString());
    });
    connect(refresh_, &QPushButton::clicked, this, [this] { sources_.refresh(); });

    RecorderViewModel& model = sources_.model();
    // A change in any of these five groups can alter entries, selections, enabled state, hints or
    // the preview, so each one triggers a full re-render.
    for (const RecorderChange group : {RecorderChange::sources, RecorderChange::library, RecorderChange::newMeeting,
                                       RecorderChange::preview, RecorderChange::recording}) {
        subscriptions_.push_back(model.observe(group, [this] { render(); }));
    }
    // Shows the current state before any change notification arrives.
    render();
}

void SourceSelectionView::renderPickers() {
    RecorderViewModel& model = sources_.model();
    // The project selection comes from the new-meeting state; the two audio selections come from
    // the sources state.
    fill(projects_, sources_.projectEntries(), model.newMeeting().selectedProjectID());
    fill(applications_, sources_.applicationEntries(), model.sources().selectedApplication());
    fill(microphones_, sources_.microphoneEntries(), model.sources().selectedMicrophone());
}

void SourceSelectionView::render() {
    renderPickers();
    // While the pickers are not enabled, the whole grid is disabled, refresh button included, and
    // the busy bar shows beside the button.
    grid_->setEnabled(sources_.pickersEnabled());
    activity_->setVisible(!sources_.pickersEnabled());
    wholeSystemHint_->setVisible(sources_.showsWholeSystemHint());
    inPersonHint_->setVisible(sources_.showsInPersonHint());
    microphoneMeter_->setMeter(sources_.microphoneMeter());
    meetingMeter_->setMeter(sources_.meetingMeter());
    status_->setText(QString::fromStdString(sources_.previewStatus()));
    const auto& error = sources_.previewError();
    // The notice is hidden when there is no preview error and is given text only when there is
    // one.
    error_->setVisible(error.has_value());
    if (error) error_->setNotice(QString::fromStdString(*error), true);
}

}  // namespace varnelo
