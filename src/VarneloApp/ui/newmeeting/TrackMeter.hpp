#pragma once

#include "VarneloApp/ui/parts/Symbol.hpp"

#include <QString>
#include <QWidget>

class QLabel;

namespace varnelo {

class AudioLevelBar;
class SymbolView;

// The meter of one recorded track: its name and symbol, its level, and up to which recording
// time its audio is secured, or why it is not being recorded.
class TrackMeter : public QWidget {
    Q_OBJECT

public:
    TrackMeter(const QString& title, Symbol symbol, double level, double saved, bool muted, bool disabled,
               QWidget* parent = nullptr);

    void setState(double level, double saved, bool muted, bool disabled);
    // The recording controls show a muted microphone with its crossed-out symbol.
    void setSymbol(Symbol symbol);

    // "Aus" when the track is off, "Im Recorder stumm" when muted, else "Gesichert bis HH:MM:SS".
    static QString caption(double saved, bool muted, bool disabled);

private:
    SymbolView* symbol_;
    AudioLevelBar* bar_;
    QLabel* caption_;
};

}  // namespace varnelo
