#pragma once

#include "VarneloApp/ui/settings/SettingsPage.hpp"

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;

namespace varnelo {

class ColorSwatch;
class TranscriptAppearance;

// The transcript display pane: the time stamps, the speaker colours and the personal colour.
// Every choice is written to its preference at once; there is nothing to save.
class TranscriptAppearanceSettingsPage : public SettingsPage {
    Q_OBJECT

public:
    explicit TranscriptAppearanceSettingsPage(TranscriptAppearance& preferences, QWidget* parent = nullptr);

    QComboBox* timestampChoice() const { return timestamps_; }
    QCheckBox* speakerColours() const { return highlight_; }
    QString colourHeading() const;
    const std::vector<ColorSwatch*>& swatches() const { return swatches_; }

private:
    void render() override;

    TranscriptAppearance& preferences_;
    QComboBox* timestamps_;
    QCheckBox* highlight_;
    QLabel* heading_;
    std::vector<ColorSwatch*> swatches_;
};

}  // namespace varnelo
