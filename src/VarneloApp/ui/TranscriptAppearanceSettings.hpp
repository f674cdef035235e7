#pragma once

#include "VarneloApp/ui/SettingsPage.hpp"

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;

namespace varnelo {

class ColorSwatch;
class TranscriptDisplayPreferences;

// The transcript display pane: the time stamps, the speaker colours and the personal colour.
// Every choice is written to its preference at once; there is nothing to save.
class TranscriptAppearanceSettings : public SettingsPage {
    Q_OBJECT

public:
    explicit TranscriptAppearanceSettings(TranscriptDisplayPreferences& preferences, QWidget* parent = nullptr);

    QComboBox* timestampChoice() const { return timestamps_; }
    QCheckBox* speakerColours() const { return highlight_; }
    QString colourHeading() const;
    const std::vector<ColorSwatch*>& swatches() const { return swatches_; }

private:
    void render() override;

    TranscriptDisplayPreferences& preferences_;
    QComboBox* timestamps_;
    QCheckBox* highlight_;
    QLabel* heading_;
    std::vector<ColorSwatch*> swatches_;
};

}  // namespace varnelo
