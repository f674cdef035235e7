/*
 * Drives the source pickers, level meters and preview status of the new-meeting screen. While
 * shown, it observes the view model's source, recording and preview changes. It folds each burst
 * of them into one reevaluation posted to the main executor, and starts the level preview again
 * when the chosen sources or the permission to preview change. Observation runs only between
 * `appear` and `disappear`; the pickers and texts read the view model anew on every call.
 */
#include "VarneloApp/viewmodel/newmeeting/SourceSelection.hpp"

#include "VarneloApp/capture/CaptureApplication.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"

namespace varnelo {

SourceSelection::SourceSelection(RecorderViewModel& model, Executor& main) : model_(model), main_(main) {}

void SourceSelection::appear() {
    // A second `appear` while already observing does nothing, so observers are never doubled.
    if (!subscriptions_.empty()) return;
    // The snapshot is taken before subscribing, so the first reevaluation compares against the
    // state at appearance.
    lastApplication_ = model_.sources().selectedApplication();
    lastMicrophone_ = model_.sources().selectedMicrophone();
    lastCanPreview_ = model_.recording().canPreview();
    for (const RecorderChange group : {RecorderChange::sources, RecorderChange::recording, RecorderChange::preview}) {
        subscriptions_.push_back(model_.observe(group, [this] { changed(); }));
    }
    // The preview starts at once when allowed, without waiting for a change.
    startPreviewIfReady();
}

void SourceSelection::disappear() { subscriptions_.clear(); }

void SourceSelection::startPreviewIfReady() {
    // When previewing is not allowed, the preview is left as it is rather than switched off.
    if (!model_.recording().canPreview()) return;
    model_.preview().configure(true, model_.sources().selectedApplication(), model_.sources().selectedMicrophone());
}

void SourceSelection::changed() {
    // Any number of notifications before the main executor runs lead to one reevaluation. The flag
    // is cleared when that reevaluation starts, so changes made during it post again.
    if (reevaluationPosted_) return;
    reevaluationPosted_ = true;
    // The task holds only a weak pointer taken from `self_`, so it does nothing once that pointer
    // can no longer be locked.
    main_.post([weak = std::weak_ptr<SourceSelection*>(self_)] {
        if (const auto self = weak.lock()) (*self)->reevaluate();
    });
}

// A change of the chosen sources lifts a suppressed preview, which may allow previewing again:
// the two together start the preview once.
void SourceSelection::reevaluate() {
    reevaluationPosted_ = false;
    // A `disappear` that came before the posted task ran leaves nothing to reevaluate.
    if (subscriptions_.empty()) return;
    const bool sourcesChanged = model_.sources().selectedApplication() != lastApplication_ ||
                                model_.sources().selectedMicrophone() != lastMicrophone_;
    lastApplication_ = model_.sources().selectedApplication();
    lastMicrophone_ = model_.sources().selectedMicrophone();
    // Suppression is lifted before `canPreview` is read, so the allowance below already reflects
    // it.
    if (sourcesChanged) model_.recording().setPreviewSuppressed(false);
    const bool canPreview = model_.recording().canPreview();
    const bool allowanceChanged = canPreview != lastCanPreview_;
    lastCanPreview_ = canPreview;
    // For example, same sources with `canPreview` going from false to true starts the preview.
    // Same sources with it staying true does nothing, so repeated notifications do not configure
    // it again.
    if (sourcesChanged || allowanceChanged) startPreviewIfReady();
}

// Pickers ----------------------------------------------------------------------------------------

std::vector<PickerEntry<std::optional<Uuid>>> SourceSelection::projectEntries() const {
    // "Ohne Projekt" comes first, then every library project in its stored order.
    std::vector<PickerEntry<std::optional<Uuid>>> entries{{"Ohne Projekt", std::nullopt}};
    for (const MeetingProject& project : model_.libraryState().projects) entries.push_back({project.name, project.id});
    return entries;
}

std::vector<PickerEntry<std::int32_t>> SourceSelection::applicationEntries() const {
    // The two fixed entries come first. Then each group follows in order, with its title added
    // only when at least one application has that priority. Ids of zero or below are skipped.
    // Section titles carry value 0, and applications whose priority matches no group index never
    // appear.
    std::vector<PickerEntry<std::int32_t>> entries{{"Aus", CaptureApplication::offID},
                                                   {"Gesamter Systemton", CaptureApplication::systemOutputID}};
    for (std::size_t group = 0; group < groups.size(); ++group) {
        bool titled = false;
        for (const CaptureApplication& application : model_.sources().applications()) {
            if (application.id <= 0 || application.priority() != static_cast<int>(group)) continue;
            if (!titled) entries.push_back({groups[group], 0, true});
            titled = true;
            entries.push_back({application.name, application.id});
        }
    }
    return entries;
}

std::vector<PickerEntry<std::string>> SourceSelection::microphoneEntries() const {
    std::vector<PickerEntry<std::string>> entries{{"Aus", std::string(AudioInputSelection::disabledID)},
                                                  {"Systemstandard", ""}};
    // Each microphone follows the two fixed entries, in the order the view model lists them.
    for (const MicrophoneChoice& microphone : model_.sources().microphones()) {
        entries.push_back({microphone.name, microphone.id});
    }
    return entries;
}

void SourceSelection::chooseProject(const std::optional<Uuid>& project) {
    model_.newMeeting().setSelectedProjectID(project);
}

void SourceSelection::chooseApplication(std::int32_t application) {
    model_.sources().setSelectedApplication(application);
}

void SourceSelection::chooseMicrophone(const std::string& microphone) {
    model_.sources().setSelectedMicrophone(microphone);
}

// Choices are locked while the preview is starting or stopping.
bool SourceSelection::pickersEnabled() const { return !model_.preview().isTransitioning(); }

void SourceSelection::refresh() { model_.sources().refreshSources(); }

// Hints, meters and status ------------------------------------------------------------------------

AudioInputSelection SourceSelection::inputs() const {
    return AudioInputSelection::fromChoice(model_.sources().selectedApplication(),
                                           model_.sources().selectedMicrophone());
}

bool SourceSelection::showsWholeSystemHint() const {
    return model_.sources().selectedApplication() == CaptureApplication::systemOutputID;
}

bool SourceSelection::showsInPersonHint() const {
    const AudioInputSelection selection = inputs();
    // The in-person hint shows for microphone only: microphone on, meeting sound off.
    return selection.microphoneEnabled && !selection.meetingEnabled;
}

PreviewMeter SourceSelection::microphoneMeter() const {
    // An input that is off shows level 0 whatever the preview reports.
    if (!inputs().microphoneEnabled) return {"Mikrofon · Aus", 0};
    return {"Mikrofon", model_.preview().microphoneLevel()};
}

PreviewMeter SourceSelection::meetingMeter() const {
    if (!inputs().meetingEnabled) return {"Meeting-Ton · Aus", 0};
    return {"Meeting-Ton", model_.preview().meetingLevel()};
}

std::string SourceSelection::previewStatus() const {
    const AudioPreviewController& preview = model_.preview();
    // The first matching case wins. For example, with both inputs off that message shows even
    // while the preview is changing over.
    if (!inputs().hasInput()) return "Beide Toneingänge sind aus.";
    if (preview.isTransitioning()) return "Audioquelle wird vorbereitet oder beendet …";
    // A required restart reported by either the preview or the recorder shows the same message.
    if (preview.requiresRestart() || model_.recording().audioRestartRequired()) {
        return "Pegelvorschau pausiert. Bitte App neu öffnen.";
    }
    if (model_.recording().previewSuppressed()) return "Vorschau beendet. Mit „Quellen aktualisieren“ erneut starten.";
    if (preview.isRunning()) return "Pegelvorschau aktiv. Audio wird weder gespeichert noch transkribiert.";
    return "Die Pegelvorschau startet automatisch mit der gewählten Quelle.";
}

const std::optional<std::string>& SourceSelection::previewError() const { return model_.preview().error(); }

// Audio set-up row ---------------------------------------------------------------------------------

bool SourceSelection::showsSetupRow() const {
    // The row shows during a recording start or a preview change-over.
    return model_.recording().isStarting() || model_.preview().isTransitioning();
}

std::string SourceSelection::setupText() const {
    // A start shows the view model's live status; otherwise the fixed preparing text shows.
    return model_.recording().isStarting() ? model_.status() : preparingSource;
}

void SourceSelection::cancel() { model_.recording().cancelStart(); }

}  // namespace varnelo
