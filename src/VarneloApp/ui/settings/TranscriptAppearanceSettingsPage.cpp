/*
 * Shows and edits the transcript display preferences directly on a TranscriptAppearance. There is
 * no held state, so each user action writes its preference at once and then calls render. render
 * reads the timestamp mode, the speaker highlighting and the personal colour back into the combo
 * box, the checkbox, the heading and the swatch grid.
 */
#include "VarneloApp/ui/settings/TranscriptAppearanceSettingsPage.hpp"

#include "MeetingCore/JsonCoding.hpp"
#include "VarneloApp/ui/settings/ColorSwatch.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/settings/SettingsRow.hpp"
#include "VarneloApp/viewmodel/results/TranscriptAppearance.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace varnelo {
namespace {

// Swatches per grid row; for example, the eighth preset (index 7) lands in row 1, column 2.
constexpr int columns = 5;

}  // namespace

TranscriptAppearanceSettingsPage::TranscriptAppearanceSettingsPage(TranscriptAppearance& preferences, QWidget* parent)
    : SettingsPage(10, Edits::none, parent), preferences_(preferences) {
    QVBoxLayout* layout = column();

    timestamps_ = new QComboBox;
    // Item 0 means elapsed time and item 1 means clock time; the handler below and render rely on
    // this order.
    timestamps_->addItem(QStringLiteral("Seit Aufnahmestart"));
    timestamps_->addItem(QStringLiteral("Uhrzeit der Aufnahme"));
    layout->addWidget(SettingsRow::labelled(QStringLiteral("Zeitangabe"), timestamps_, this));

    highlight_ = new QCheckBox;
    highlight_->setAccessibleName(QStringLiteral("Sprecherfarben"));
    layout->addWidget(SettingsRow::labelled(QStringLiteral("Sprecherfarben"), highlight_, this));

    auto* colours = new QVBoxLayout;
    colours->setSpacing(12);
    // Left empty here; render fills in the heading with the chosen colour's name.
    heading_ = MeetingTheme::label(QString(), MeetingTheme::TextStyle::body, this, QFont::Medium);
    colours->addWidget(heading_);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    int index = 0;
    // One swatch for each preset, in allCases order, filling the grid row by row.
    for (const SpeakerColorPreset preset : allCases<SpeakerColorPreset>()) {
        auto* swatch = new ColorSwatch(preset, this);
        grid->addWidget(swatch, index / columns, index % columns);
        swatches_.push_back(swatch);
        connect(swatch, &ColorSwatch::clicked, this, [this, preset] {
            // Clicking the colour already chosen writes nothing.
            if (preferences_.personalColor() == preset) return;
            preferences_.setPersonalColor(preset);
            render();
        });
        ++index;
    }
    // Equal stretch and a small minimum keep the five columns the same width.
    for (int column = 0; column < columns; ++column) {
        grid->setColumnStretch(column, 1);
        grid->setColumnMinimumWidth(column, 10);
    }
    colours->addLayout(grid);
    colours->addWidget(SettingsRow::note(
        QStringLiteral("Gilt für die bisherige „Ich“-Mikrofonspur in älteren Meetings. Erkannte Stimmen im Mikrofon und "
                       "im Meeting-Ton erhalten automatisch eigene Farben."),
        this, MeetingTheme::TextStyle::callout));
    layout->addLayout(colours);

    connect(timestamps_, &QComboBox::activated, this, [this](int choice) {
        // Any choice other than item 1 counts as elapsed time.
        preferences_.setTimestampMode(choice == 1 ? TranscriptTimestampMode::clock : TranscriptTimestampMode::elapsed);
        render();
    });
    // clicked fires only on user clicks, not on render's setChecked, so redrawing does not write
    // the preference again.
    connect(highlight_, &QCheckBox::clicked, this, [this](bool on) {
        preferences_.setHighlightSpeakers(on);
        render();
    });
    render();
}

QString TranscriptAppearanceSettingsPage::colourHeading() const {
    return heading_->text();
}

void TranscriptAppearanceSettingsPage::render() {
    const bool clock = preferences_.timestampMode() == TranscriptTimestampMode::clock;
    timestamps_->setCurrentIndex(clock ? 1 : 0);
    highlight_->setChecked(preferences_.highlightSpeakers());
    const SpeakerColorPreset personal = preferences_.personalColor();
    const std::string_view name = displayName(personal);
    heading_->setText(QStringLiteral("Meine Farbe · %1").arg(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))));
    // Only the swatch or swatches whose preset equals the personal colour show as selected.
    for (ColorSwatch* swatch : swatches_) swatch->setSelected(swatch->preset() == personal);
}

}  // namespace varnelo
