#pragma once

#include "VarneloApp/ui/parts/Symbol.hpp"
#include "VarneloApp/viewmodel/newmeeting/PreviewMeter.hpp"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace varnelo {

class AudioLevelBar;

// One live meter of the level preview: its symbol and title in the caption style above a level
// bar that carries the same title for screen readers.
class PreviewMeterView : public QWidget {
    Q_OBJECT

public:
    PreviewMeterView(Symbol symbol, const PreviewMeter& meter, QWidget* parent = nullptr);

    void setMeter(const PreviewMeter& meter);
    const PreviewMeter& meter() const { return meter_; }
    AudioLevelBar* bar() const { return bar_; }

private:
    PreviewMeter meter_;
    QLabel* title_;
    QVBoxLayout* column_;
    AudioLevelBar* bar_;
};

}  // namespace varnelo
