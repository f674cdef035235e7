#pragma once

#include "MeetingCore/AudioInputSelection.hpp"
#include "MeetingCore/Uuid.hpp"
#include "VarneloApp/support/ChangeObservers.hpp"
#include "VarneloApp/support/Executor.hpp"
#include "VarneloApp/viewmodel/newmeeting/PickerEntry.hpp"
#include "VarneloApp/viewmodel/newmeeting/PreviewMeter.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varnelo {

class RecorderViewModel;

// The rules of the new-meeting screen's source selection and audio set-up row: what the three
// pickers offer, which hints show, the two preview meters, the preview's status line, and when
// the level preview is started: when the screen appears, whenever previewing becomes allowed,
// and once for every change of the chosen sources (which also lifts a suppressed preview). It
// never stops a running preview itself; the set-up row's "Abbrechen" cancels a start or the
// preview's preparation.
//
// Main thread only. Follows the view model between `appear` and `disappear`. What changed in
// one task on the main thread is looked at once, in a task of its own after it, as a window
// redraws once for all changes of one event: a refresh that lifts a suppressed preview and
// keeps the view model busy while it lists the sources starts no preview until it is done.
class SourceSelection {
public:
    // The application picker's section titles, by the applications' priority.
    static constexpr std::array<const char*, 3> groups{"Browser", "Meeting-Apps", "Weitere Anwendungen"};
    static constexpr const char* wholeSystemHint = "Gesamter Systemton: Audio aller Anwendungen.";
    static constexpr const char* inPersonHint =
        "Präsenzmeeting: Stimmen werden auch über dieses Mikrofon unterschieden. Stelle den Computer möglichst "
        "mittig zwischen die Teilnehmenden.";
    static constexpr const char* preparingSource = "Audioquelle wird vorbereitet …";

    SourceSelection(RecorderViewModel& model, Executor& main);
    SourceSelection(const SourceSelection&) = delete;
    SourceSelection& operator=(const SourceSelection&) = delete;

    RecorderViewModel& model() const { return model_; }

    // Starts the preview when it may run, and follows the choices and the view model.
    void appear();
    void disappear();

    // Pickers ------------------------------------------------------------------------------------

    // "Ohne Projekt", then the projects in library order.
    std::vector<PickerEntry<std::optional<Uuid>>> projectEntries() const;
    // "Aus", "Gesamter Systemton", then one section per group that has applications.
    std::vector<PickerEntry<std::int32_t>> applicationEntries() const;
    // "Aus", "Systemstandard", then the microphones in the order found.
    std::vector<PickerEntry<std::string>> microphoneEntries() const;
    void chooseProject(const std::optional<Uuid>& project);
    void chooseApplication(std::int32_t application);
    void chooseMicrophone(const std::string& microphone);
    // The pickers and the refresh button wait while the preview switches.
    bool pickersEnabled() const;
    // "Quellen aktualisieren".
    void refresh();

    // Hints, meters and status -------------------------------------------------------------------

    AudioInputSelection inputs() const;
    bool showsWholeSystemHint() const;
    bool showsInPersonHint() const;
    PreviewMeter microphoneMeter() const;
    PreviewMeter meetingMeter() const;
    std::string previewStatus() const;
    const std::optional<std::string>& previewError() const;

    // Audio set-up row ----------------------------------------------------------------------------

    // Shown while a recording starts or the preview switches.
    bool showsSetupRow() const;
    // The view model's status while a recording starts, else "Audioquelle wird vorbereitet …".
    std::string setupText() const;
    // "Abbrechen": the preview stays off until a source changes or the sources are refreshed.
    void cancel();

private:
    void startPreviewIfReady();
    void changed();
    // Runs the reactions once for everything that changed since the last run.
    void reevaluate();

    RecorderViewModel& model_;
    Executor& main_;
    std::int32_t lastApplication_ = 0;
    std::string lastMicrophone_;
    bool lastCanPreview_ = false;
    bool reevaluationPosted_ = false;
    std::vector<ChangeObservers::Subscription> subscriptions_;
    // Posted reevaluations hold it weakly: they do nothing once the selection is gone.
    std::shared_ptr<SourceSelection*> self_ = std::make_shared<SourceSelection*>(this);
};

}  // namespace varnelo
