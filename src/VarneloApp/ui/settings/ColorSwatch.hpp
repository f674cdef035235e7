#pragma once

#include "MeetingCore/SpeakerColorPreset.hpp"

#include <QAbstractButton>

namespace varnelo {

// One speaker colour to choose as the personal colour: a rounded field of the colour at 25 %
// with the colour's name under it, a check mark and an outline while it is the chosen one.
class ColorSwatch : public QAbstractButton {
    Q_OBJECT

public:
    ColorSwatch(SpeakerColorPreset preset, QWidget* parent = nullptr);

    SpeakerColorPreset preset() const { return preset_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SpeakerColorPreset preset_;
    bool selected_ = false;
};

}  // namespace varnelo
