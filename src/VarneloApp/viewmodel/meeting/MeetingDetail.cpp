/*
 * Backs a recorded meeting's detail pane. It keeps a copy of the meeting entry, refreshed on every
 * library change, and forwards actions, audio work, note saving and recording controls to
 * RecorderViewModel. Pane-local state (tab, rename sheet, open confirmations, note draft, save
 * status) notifies the pane's own observers when it changes. Asynchronous answers hold only a weak
 * reference, so an answer arriving after the pane is gone does nothing; this is why instances come
 * from make.
 */
#include "VarneloApp/viewmodel/meeting/MeetingDetail.hpp"

#include "MeetingCore/SpeechConfiguration.hpp"
#include "MeetingCore/SpeechModel.hpp"
#include "VarneloApp/viewmodel/ports/MeetingQuestions.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"

#include <utility>

namespace varnelo {

std::shared_ptr<MeetingDetail> MeetingDetail::make(RecorderViewModel& model, const MeetingEntry& meeting,
                                                             TabBinding tab, MeetingQuestions& questions) {
    // Shared ownership from the start is what lets weak_from_this in ask and save find an owner.
    std::shared_ptr<MeetingDetail> state(new MeetingDetail(model, meeting, std::move(tab), questions));
    const std::weak_ptr<MeetingDetail> weak = state;
    // The observer holds only a weak pointer. If the meeting has left the library, lastSeen_ keeps
    // its last copy so the pane can still show it.
    state->librarySubscription_ = model.observe(RecorderChange::library, [weak] {
        const auto alive = weak.lock();
        if (!alive) return;
        if (const MeetingEntry* current = alive->model_.libraryState().meeting(alive->lastSeen_.id)) {
            alive->lastSeen_ = *current;
        }
    });
    return state;
}

MeetingDetail::MeetingDetail(RecorderViewModel& model, const MeetingEntry& meeting, TabBinding tab,
                                       MeetingQuestions& questions)
    : model_(model), lastSeen_(meeting), tab_(std::move(tab)), questions_(questions) {
    // The passed entry is only a fallback; the library's current copy wins whenever it has this
    // id.
    if (const MeetingEntry* current = model_.libraryState().meeting(meeting.id)) lastSeen_ = *current;
}

ChangeObservers::Subscription MeetingDetail::observe(ChangeObservers::Observer observer) {
    return observers_.subscribe(std::move(observer));
}

const MeetingEntry& MeetingDetail::meeting() const { return lastSeen_; }

bool MeetingDetail::active() const { return model_.recording().activeSessionID() == lastSeen_.id; }

// Tabs ------------------------------------------------------------------------------------------------

void MeetingDetail::setActiveTab(const std::string& tab) {
    // Choosing the tab already showing returns early, so observers are not woken for nothing.
    if (tab == activeTab()) return;
    tab_.set(tab);
    observers_.notify();
}

// The transcript and summary tabs export just that part; any other tab exports everything.
MeetingExport::Content MeetingDetail::exportContent(const std::string& tab) {
    if (tab == transcriptTab) return MeetingExport::Content::transcript;
    if (tab == summaryTab) return MeetingExport::Content::summary;
    return MeetingExport::Content::all;
}

// Header and actions -----------------------------------------------------------------------------

MeetingHeader MeetingDetail::header() const { return MeetingHeader::of(meeting(), model_.libraryState().projects); }

void MeetingDetail::togglePin() {
    model_.editMeeting(meeting().id, [](MeetingEntry& entry) { entry.pinned = !entry.pinned; });
}

MeetingActions::State MeetingDetail::actionState() const { return MeetingActions::State::of(model_, meeting().id); }

std::vector<MeetingActions::Entry> MeetingDetail::menu() const {
    return MeetingActions::menu(actionState(), model_.libraryState().projects);
}

void MeetingDetail::perform(const MeetingActions::Entry& entry) {
    const Uuid id = meeting().id;
    switch (entry.action) {
        case MeetingActions::Action::rename:
            // Rename only opens the sheet here; renameClosed clears the flag.
            showRename_ = true;
            observers_.notify();
            return;
        case MeetingActions::Action::assignProject:
            model_.editMeeting(id, [&entry](MeetingEntry& stored) { stored.projectID = entry.project; });
            return;
        // Export follows the tab now showing, so exporting from the summary tab writes only the
        // summary. The boolean chooses text over markdown.
        case MeetingActions::Action::exportMarkdown: model_.exportMeeting(id, false, exportContent(activeTab())); return;
        case MeetingActions::Action::exportText: model_.exportMeeting(id, true, exportContent(activeTab())); return;
        case MeetingActions::Action::reveal: model_.revealMeeting(id); return;
        case MeetingActions::Action::trashAudio: askTrashAudio(); return;
        case MeetingActions::Action::trashMeeting: askTrashMeeting(); return;
    }
}

void MeetingDetail::renameClosed() {
    // A second close finds the flag already false and does not notify again.
    if (!showRename_) return;
    showRename_ = false;
    observers_.notify();
}

// Audio buttons and confirmations -------------------------------------------------------------------

void MeetingDetail::showFullAudio() { model_.audio().showFullAudio(meeting().id); }

void MeetingDetail::askReprocess() {
    // The confirmation text, with the model name and phrase count, is built when asking and does
    // not follow later setting changes.
    ask(&MeetingDetail::reprocessConfirm_, reprocessConfirmation(),
        [](MeetingDetail& state) { state.model_.audio().reprocessAudio(state.meeting().id); });
}

void MeetingDetail::askTrashAudio() {
    ask(&MeetingDetail::deleteAudioConfirm_, MeetingConfirmation::audioToTrash(),
        [](MeetingDetail& state) { state.model_.audio().trashAudioOnly(state.meeting().id); });
}

void MeetingDetail::askTrashMeeting() {
    ask(&MeetingDetail::deleteConfirm_, MeetingConfirmation::meetingToTrash(),
        [](MeetingDetail& state) { state.model_.trashMeeting(state.meeting().id); });
}

// One question at a time per kind; the answer closes it, and only a confirmation acts. The
// pane may be gone by then: the answer then does nothing.
void MeetingDetail::ask(bool MeetingDetail::*flag, const MeetingConfirmation& question,
                             std::function<void(MeetingDetail&)> confirmed) {
    // `flag` points to one of three member flags. While it is set, asking the same kind again
    // returns at once, so repeated clicks never stack questions.
    if (this->*flag) return;
    this->*flag = true;
    observers_.notify();
    questions_.confirm(question, [weak = weak_from_this(), flag, confirmed = std::move(confirmed)](bool yes) {
        const auto state = weak.lock();
        if (!state) return;
        // The flag is cleared and observers are told before acting, so the question closes whether
        // the answer is yes or no.
        state.get()->*flag = false;
        state->observers_.notify();
        if (yes) confirmed(*state);
    });
}

MeetingConfirmation MeetingDetail::reprocessConfirmation() const {
    const SpeechConfiguration& defaults = model_.inference().speechConfiguration();
    std::size_t phrases = 0;
    // Only the nemotron model counts words: the default configuration's list with the meeting's
    // phrases added. Other models report zero.
    if (defaults.model == SpeechModel::nemotron) {
        try {
            phrases = defaults
                          .addingMeetingPhrases(metadata().transcriptionPhrases.value_or(std::vector<std::string>{}))
                          .phrases.size();
        } catch (...) {
            // Too many or too long terms: reprocessing itself will say so.
            phrases = 0;
        }
    }
    return MeetingConfirmation::reprocess(displayName(defaults.model), phrases);
}

// Notes and details ------------------------------------------------------------------------------

void MeetingDetail::appear() {
    // This meeting's stored note draft, when there is one, wins over the saved notes.
    const auto drafts = model_.drafts().noteDrafts().find(meeting().id);
    const std::string loaded = drafts != model_.drafts().noteDrafts().end() ? drafts->second : meeting().notes;
    if (loaded == draft_) return;
    draft_ = loaded;
    draftChanged();
}

void MeetingDetail::setDraft(const std::string& draft) {
    if (draft == draft_) return;
    draft_ = draft;
    draftChanged();
}

void MeetingDetail::draftChanged() {
    // Every change goes to the recorder's draft store at once, so the text outlives the pane.
    model_.drafts().setNoteDraft(meeting().id, draft_);
    saveStatus_.clear();
    // An edit made while a save is running cancels the saved mark, so the save's completion cannot
    // label newer, unsaved text as saved by the user.
    markWhenStored_ = false;
    observers_.notify();
}

MeetingMetadata MeetingDetail::metadata() const { return model_.drafts().metadata(meeting()); }

void MeetingDetail::setMetadata(const MeetingMetadata& metadata) {
    model_.drafts().setMetadataDraft(meeting().id, metadata);
    markWhenStored_ = false;
    assignSaveStatus({});
}

std::string MeetingDetail::saveStatusText() const {
    const MeetingEntry& entry = meeting();
    // Precedence: unsaved notes or detail changes show as pending first, then the recorder's
    // automatic-save mark, then the status left by this pane's last save.
    if (draft_ != entry.notes || model_.drafts().hasDetailChanges(entry)) return pendingSave;
    if (model_.drafts().automaticallySavedMeetings().contains(entry.id)) return savedAutomatically;
    return saveStatus_;
}

bool MeetingDetail::canSave() const {
    return !saving_ && (draft_ != meeting().notes || model_.drafts().hasDetailChanges(meeting()));
}

void MeetingDetail::save() {
    // saving_ blocks a second save until the callback arrives; canSave reads it too.
    if (saving_) return;
    const Uuid id = meeting().id;
    // The draft is written again before saving so that saveDetails stores exactly the text on
    // screen.
    model_.drafts().setNoteDraft(id, draft_);
    saving_ = true;
    markWhenStored_ = true;
    observers_.notify();
    model_.drafts().saveDetails(id, [weak = weak_from_this()](bool stored) {
        const auto state = weak.lock();
        if (!state) return;
        state->saving_ = false;
        // Only a successful store with no edit since saving began sets savedByUser; a failure just
        // ends the saving state.
        if (stored && state->markWhenStored_) state->saveStatus_ = savedByUser;
        state->observers_.notify();
    });
}

void MeetingDetail::assignSaveStatus(const std::string& status) {
    if (status == saveStatus_) return;
    saveStatus_ = status;
    observers_.notify();
}

// Recording controls --------------------------------------------------------------------------------

RecordingControls::State MeetingDetail::recordingState() const {
    // The meeting's chunk count comes from the last-seen entry and is passed with the recorder to
    // build the control state.
    return RecordingControls::State::of(model_, meeting().chunkCount);
}

void MeetingDetail::cancelStart() { model_.recording().cancelStart(); }
void MeetingDetail::togglePause() { model_.recording().togglePause(); }
void MeetingDetail::toggleMute() { model_.recording().toggleMute(); }
void MeetingDetail::stop() { model_.recording().stop(); }

}  // namespace varnelo
