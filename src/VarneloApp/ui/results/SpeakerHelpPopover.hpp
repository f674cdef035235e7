#pragma once

#include <QFrame>

namespace varnelo {

// The popover beside the speaker title that explains how voices are told apart. It closes on
// any click outside it or on Escape and then says so.
class SpeakerHelpPopover : public QFrame {
    Q_OBJECT

public:
    static constexpr const char* text =
        "Stimmen werden im Mikrofon und im Meeting-Ton automatisch getrennt zugeordnet. Du kannst erkannte Sprecher "
        "selbst benennen. Unklare oder überlappende Stimmen bleiben ohne Zuordnung. Bei älteren Aufnahmen bezeichnet "
        "„Ich“ lediglich die Mikrofonspur.";

    explicit SpeakerHelpPopover(QWidget* parent = nullptr);

    // Opens under `anchor`.
    void showBelow(const QWidget* anchor);

Q_SIGNALS:
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;
};

}  // namespace varnelo
