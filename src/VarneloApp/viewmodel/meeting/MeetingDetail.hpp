#pragma once

#include "MeetingCore/MeetingEntry.hpp"
#include "MeetingCore/MeetingExport.hpp"
#include "MeetingCore/MeetingMetadata.hpp"
#include "MeetingCore/Uuid.hpp"
#include "VarneloApp/support/ChangeObservers.hpp"
#include "VarneloApp/viewmodel/recorder/MeetingActions.hpp"
#include "VarneloApp/viewmodel/ports/MeetingConfirmation.hpp"
#include "VarneloApp/viewmodel/meeting/MeetingHeader.hpp"
#include "VarneloApp/viewmodel/newmeeting/RecordingControls.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace varnelo {

class MeetingQuestions;
class RecorderViewModel;

// The state and rules of one meeting's pane, over the recorder view model: the notes being
// typed and whether they are saved, the open sheet or confirmation, the chosen tab (which lives
// in the workspace, so it carries over from meeting to meeting), and everything the header, the
// actions menu, the audio buttons and the recording controls show and do. Lasting changes all go
// through the view model; unsaved notes reach its drafts at every change, so they outlive the
// pane and are saved by its autosave at the latest one delay after the first change.
//
// One per shown meeting, made when the pane opens and dropped when it closes (the view state
// starts fresh for every meeting). Main thread only.
class MeetingDetail : public std::enable_shared_from_this<MeetingDetail> {
public:
    // The workspace's chosen tab, read and written in place.
    struct TabBinding {
        std::function<std::string()> get;
        std::function<void(const std::string&)> set;
    };

    static constexpr const char* notesTab = "Notizen";
    static constexpr const char* transcriptTab = "Transkript";
    static constexpr const char* summaryTab = "Zusammenfassung";
    static constexpr const char* pendingSave = "Wird automatisch gespeichert …";
    static constexpr const char* savedAutomatically = "Automatisch gespeichert";
    static constexpr const char* savedByUser = "Gespeichert";

    // `meeting` as the workspace read it; the pane follows the library's copy from then on.
    static std::shared_ptr<MeetingDetail> make(RecorderViewModel& model, const MeetingEntry& meeting,
                                                    TabBinding tab, MeetingQuestions& questions);
    MeetingDetail(const MeetingDetail&) = delete;
    MeetingDetail& operator=(const MeetingDetail&) = delete;

    // Runs after every change of the pane's own state (draft, save status, sheet and dialog
    // flags, tab); the view model's changes are observed at the view model.
    [[nodiscard]] ChangeObservers::Subscription observe(ChangeObservers::Observer observer);

    RecorderViewModel& model() const { return model_; }
    // The library's current copy of the meeting; the last one seen once it left the library.
    const MeetingEntry& meeting() const;
    // The meeting is the one being recorded: the recording controls show instead of the audio
    // buttons.
    bool active() const;

    // Tabs -----------------------------------------------------------------------------------------

    std::string activeTab() const { return tab_.get(); }
    void setActiveTab(const std::string& tab);
    // What an export holds for a tab: the transcript, the summary, or (for every other value)
    // everything.
    static MeetingExport::Content exportContent(const std::string& tab);
    // Which tab content shows: the notes, or the results pane with its summary or transcript.
    bool showsNotes() const { return activeTab() == notesTab; }
    bool showsSummary() const { return !showsNotes() && activeTab() != transcriptTab; }

    // Header and actions ------------------------------------------------------------------------

    MeetingHeader header() const;
    void togglePin();
    MeetingActions::State actionState() const;
    std::vector<MeetingActions::Entry> menu() const;
    // Carries a chosen menu entry out: rename and the trash entries only open their sheet or
    // confirmation.
    void perform(const MeetingActions::Entry& entry);

    bool showRename() const { return showRename_; }
    // The rename sheet closed, however.
    void renameClosed();

    // Audio buttons and confirmations -----------------------------------------------------------

    bool canShowFullAudio() const { return MeetingActions::canShowFullAudio(actionState()); }
    bool canReprocess() const { return MeetingActions::canReprocess(actionState()); }
    void showFullAudio();
    // Each asks through the questions port and acts only on a confirmation.
    void askReprocess();
    void askTrashAudio();
    void askTrashMeeting();
    bool reprocessConfirm() const { return reprocessConfirm_; }
    bool deleteAudioConfirm() const { return deleteAudioConfirm_; }
    bool deleteConfirm() const { return deleteConfirm_; }
    // Names the default recogniser and how many preferred terms the meeting's run would get:
    // the defaults' and the meeting's (unsaved ones included), merged; 0 for a recogniser that
    // takes none, or when the merge is refused.
    MeetingConfirmation reprocessConfirmation() const;

    // Notes and details -------------------------------------------------------------------------

    // The pane came on screen: the unsaved draft, else the stored notes.
    void appear();
    const std::string& draft() const { return draft_; }
    void setDraft(const std::string& draft);
    // The details as shown: the unsaved draft, else the stored details, with every custom field.
    MeetingMetadata metadata() const;
    void setMetadata(const MeetingMetadata& metadata);
    // "Wird automatisch gespeichert …" while anything differs from what is stored, else
    // "Automatisch gespeichert" after an automatic save, else "Gespeichert" after the user's own
    // save until the next edit, else nothing.
    std::string saveStatusText() const;
    // "Speichern" (and Ctrl+S) only when something differs from what is stored and no save of
    // the pane is under way.
    bool canSave() const;
    // Saves at once without waiting for the disk: "Gespeichert" once the notes are in the file,
    // unless they were edited meanwhile; a failure keeps the text (the view model says why).
    void save();

    // Recording controls ------------------------------------------------------------------------

    RecordingControls::State recordingState() const;
    void cancelStart();
    void togglePause();
    void toggleMute();
    // Also the retry of a stop that failed.
    void stop();

private:
    MeetingDetail(RecorderViewModel& model, const MeetingEntry& meeting, TabBinding tab,
                       MeetingQuestions& questions);
    void draftChanged();
    void ask(bool MeetingDetail::*flag, const MeetingConfirmation& question,
             std::function<void(MeetingDetail&)> confirmed);
    void assignSaveStatus(const std::string& status);

    RecorderViewModel& model_;
    MeetingEntry lastSeen_;
    TabBinding tab_;
    MeetingQuestions& questions_;
    std::string draft_;
    bool showRename_ = false;
    bool reprocessConfirm_ = false;
    bool deleteAudioConfirm_ = false;
    bool deleteConfirm_ = false;
    std::string saveStatus_;
    // A save handed to the library has not been answered yet.
    bool saving_ = false;
    // No edit since the save under way: its success earns "Gespeichert".
    bool markWhenStored_ = false;
    mutable ChangeObservers observers_;
    // Keeps `lastSeen_` at the library's copy while the meeting is in the library.
    ChangeObservers::Subscription librarySubscription_;
};

}  // namespace varnelo
