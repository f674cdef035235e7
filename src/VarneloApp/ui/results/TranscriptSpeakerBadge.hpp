#pragma once

#include "MeetingCore/SpeakerColorPreset.hpp"

#include <QWidget>

namespace varnelo {

class WrappedTextLabel;

// A speaker's name in a capsule: a dot in the speaker's colour and the name (at most two
// lines, then cut) on a wash of that colour, 12 % in the light scheme and 20 % in the dark one.
// Screen readers read it as the name.
class TranscriptSpeakerBadge : public QWidget {
    Q_OBJECT

public:
    TranscriptSpeakerBadge(const QString& name, SpeakerColorPreset preset, QWidget* parent = nullptr);

    QString name() const;
    SpeakerColorPreset preset() const { return preset_; }
    void setSpeaker(const QString& name, SpeakerColorPreset preset);
    // The wash behind the name in the scheme the badge is drawn in.
    QColor background() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SpeakerColorPreset preset_;
    WrappedTextLabel* name_;
};

}  // namespace varnelo
