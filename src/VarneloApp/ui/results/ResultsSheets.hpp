#pragma once

#include "VarneloApp/support/ChangeObservers.hpp"
#include "VarneloApp/ui/results/EvidenceSourceSheet.hpp"
#include "VarneloApp/ui/results/SpeakerNamesSheet.hpp"
#include "VarneloApp/ui/results/TranscriptCorrectionSheet.hpp"
#include "VarneloApp/viewmodel/results/MeetingResults.hpp"

#include <QObject>
#include <QPointer>

class QWidget;

namespace varnelo {

class TranscriptAppearance;

// The three sheets of a results pane, shown while the pane's state asks for them: the
// speaker-names sheet while `showSpeakers` holds (and a transcript is loaded), the correction
// sheet of the block in `editing`, and the evidence sheet of the selection in `evidence` (a new
// selection opens a new sheet, also for the same point). A sheet whose flag ends is closed.
class ResultsSheets : public QObject {
    Q_OBJECT

public:
    ResultsSheets(MeetingResults& results, const TranscriptAppearance& preferences, QWidget* pane);

    SpeakerNamesSheet* speakerNames() const { return names_; }
    TranscriptCorrectionSheet* correction() const { return correction_; }
    EvidenceSourceSheet* evidence() const { return evidence_; }

private:
    void render();
    std::string timestamp(double seconds) const;

    MeetingResults& results_;
    const TranscriptAppearance& preferences_;
    QWidget* pane_;
    QPointer<SpeakerNamesSheet> names_;
    QPointer<TranscriptCorrectionSheet> correction_;
    QPointer<EvidenceSourceSheet> evidence_;
    ChangeObservers::Subscription observer_;
};

}  // namespace varnelo
