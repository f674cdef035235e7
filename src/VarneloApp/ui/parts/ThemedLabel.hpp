#pragma once

#include "VarneloApp/ui/parts/MeetingTheme.hpp"

#include <QLabel>

#include <optional>

namespace varnelo {

// A plain-text label in a theme colour (red for an error, secondary for a note) that takes the
// colour of the new scheme whenever the appearance changes; none is the text colour.
class ThemedLabel : public QLabel {
    Q_OBJECT

public:
    ThemedLabel(MeetingTheme::TextStyle style, std::optional<MeetingTheme::Colour> colour, QWidget* parent = nullptr);

    std::optional<MeetingTheme::Colour> colour() const { return colour_; }
    void setColour(std::optional<MeetingTheme::Colour> colour);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColour();

    std::optional<MeetingTheme::Colour> colour_;
    bool applying_ = false;
};

}  // namespace varnelo
