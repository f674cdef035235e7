#pragma once

#include "VarneloApp/support/ChangeObservers.hpp"
#include "VarneloApp/viewmodel/results/EvidenceSelection.hpp"
#include "VarneloApp/viewmodel/results/EvidenceSources.hpp"
#include "VarneloApp/viewmodel/results/MeetingResults.hpp"

#include <QDialog>

#include <vector>

class QLabel;
class QVBoxLayout;

namespace varnelo {

// The sheet "Quellenstelle" of one summary point: the transcript segments it cites, in
// transcript order, each with its time, its speaker and its text. It reads the pane's transcript
// afresh whenever that reloads; closing it ends the pane's `evidence`.
class EvidenceSourceSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr int width = 550;

    EvidenceSourceSheet(MeetingResults& results, EvidenceSelection selection, EvidenceSources::Timestamp timestamp,
                        QWidget* parent = nullptr);

    const EvidenceSelection& selection() const { return selection_; }
    // Caption and text of every passage shown, in order.
    std::vector<QLabel*> lines() const;

protected:
    void done(int result) override;

private:
    void render();

    MeetingResults& results_;
    EvidenceSelection selection_;
    EvidenceSources::Timestamp timestamp_;
    QWidget* list_;
    QVBoxLayout* passages_;
    ChangeObservers::Subscription observer_;
};

}  // namespace varnelo
