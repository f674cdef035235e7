#pragma once

#include "VarneloApp/processing/ChangeObservers.hpp"
#include "VarneloApp/ui/EvidenceSourceSheet.hpp"
#include "VarneloApp/ui/SpeakerNamesSheet.hpp"
#include "VarneloApp/ui/TranscriptCorrectionSheet.hpp"
#include "VarneloApp/viewmodel/MeetingResults.hpp"

#include <QObject>
#include <QPointer>

class QWidget;

namespace varnelo {

class TranscriptDisplayPreferences;

// The three sheets of a results pane, shown while the pane's state asks for them: the
// speaker-names sheet while `showSpeakers` holds (and a transcript is loaded), the correction
// sheet of the block in `editing`, and the evidence sheet of the selection in `evidence` (a new
// selection opens a new sheet, also for the same point). A sheet whose flag ends is closed.
class ResultsSheets : public QObject {
    Q_OBJECT

public:
    ResultsSheets(MeetingResults& results, const TranscriptDisplayPreferences& preferences, QWidget* pane);

    SpeakerNamesSheet* speakerNames() const { return names_; }
    TranscriptCorrectionSheet* correction() const { return correction_; }
    EvidenceSourceSheet* evidence() const { return evidence_; }

private:
    void render();
    std::string timestamp(double seconds) const;

    MeetingResults& results_;
    const TranscriptDisplayPreferences& preferences_;
    QWidget* pane_;
    QPointer<SpeakerNamesSheet> names_;
    QPointer<TranscriptCorrectionSheet> correction_;
    QPointer<EvidenceSourceSheet> evidence_;
    ChangeObservers::Subscription observer_;
};

}  // namespace varnelo
