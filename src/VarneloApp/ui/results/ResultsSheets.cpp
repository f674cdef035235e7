/*
 * Keeps the pane's three dialogs in step with the results state. The constructor subscribes
 * `render` to sheet changes and runs it once. Each render first closes a dialog whose state has
 * ended or now names another block or selection, then opens a dialog where the state asks for one
 * and none is held. The slots are `QPointer`s, so a dialog destroyed elsewhere reads as null and
 * is opened again on the next render that still asks for it.
 */
#include "VarneloApp/ui/results/ResultsSheets.hpp"

#include "VarneloApp/viewmodel/results/TranscriptAppearance.hpp"

#include <utility>

namespace varnelo {
namespace {

// Closes a sheet that its flag no longer asks for; forgotten first, as closing clears the flag
// again.
template <class Sheet>
void close(QPointer<Sheet>& sheet) {
    // Because the slot is null before `reject` runs, a render reached from inside `reject` finds
    // no sheet here and leaves it alone.
    if (Sheet* open = std::exchange(sheet, nullptr)) open->reject();
}

// The slot is filled before `open()`, which shows the dialog window-modally and returns at once,
// so the slot holds the sheet as soon as it is showing.
template <class Sheet>
void show(QPointer<Sheet>& slot, Sheet* sheet) {
    slot = sheet;
    sheet->open();
}

}  // namespace

ResultsSheets::ResultsSheets(MeetingResults& results, const TranscriptAppearance& preferences, QWidget* pane)
    : QObject(pane), results_(results), preferences_(preferences), pane_(pane) {
    observer_ = results_.observe(MeetingResults::Change::sheets, [this] { render(); });
    render();
}

std::string ResultsSheets::timestamp(double seconds) const {
    return results_.timestamp(seconds, preferences_.timestampMode());
}

void ResultsSheets::render() {
    if (!results_.edits().showSpeakers() || !results_.document()) {
        close(names_);
    } else if (!names_) {
        show(names_, new SpeakerNamesSheet(results_, pane_));
    }

    const std::optional<TranscriptBlock>& editing = results_.edits().editing();
    // A correction sheet for another block is closed here and, in the same render, replaced by one
    // for the new block.
    if (correction_ && (!editing || editing->id() != correction_->form().block().id())) close(correction_);
    if (editing && !correction_ && results_.document()) {
        show(correction_, new TranscriptCorrectionSheet(results_, *editing, [this](double at) { return timestamp(at); }, pane_));
    }

    const std::optional<EvidenceSelection>& evidence = results_.evidence();
    // Selections are compared by id, so a selection whose id changes from 3 to 4 closes this sheet
    // and opens a new one below.
    if (evidence_ && (!evidence || evidence->id != evidence_->selection().id)) close(evidence_);
    if (evidence && !evidence_) {
        show(evidence_, new EvidenceSourceSheet(results_, *evidence, [this](double at) { return timestamp(at); }, pane_));
    }
}

}  // namespace varnelo
