#pragma once

#include "MeetingCore/AudioInputSelection.hpp"
#include "VarneloApp/capture/CaptureApplication.hpp"
#include "VarneloApp/capture/MicrophoneChoice.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderContext.hpp"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace varnelo {

class RecordingSession;

// The applications and microphones a recording can take its sound from, and the user's choice
// of each. Published in the group `RecorderChange::sources`.
class CaptureSources {
public:
    using Done = std::function<void()>;

    CaptureSources(RecorderContext& context, RecordingSession& recording) : context_(context), recording_(recording) {}

    const std::vector<CaptureApplication>& applications() const { return applications_; }
    bool sourcesLoaded() const { return sourcesLoaded_; }
    const std::vector<MicrophoneChoice>& microphones() const { return microphones_; }
    std::int32_t selectedApplication() const { return selectedApplication_; }
    const std::string& selectedMicrophone() const { return selectedMicrophone_; }
    void setSelectedApplication(std::int32_t id);
    void setSelectedMicrophone(const std::string& id);
    // The inputs the two choices stand for.
    AudioInputSelection selection() const;
    // "Zwei Tonspuren · lokal gespeichert", "Eine Tonspur · lokal gespeichert" or "Mindestens
    // einen Toneingang auswählen".
    std::string trackDescription() const;

    // Fills the application and microphone lists, keeping the choices that still exist.
    void refreshSources(Done done = {});

private:
    // The steps of `refreshSources` after the application list arrived.
    void listMicrophones(Done done);
    void sourcesListed(std::vector<MicrophoneChoice> microphones, Done done);
    void sourcesFailed(std::exception_ptr error, Done done);

    RecorderContext& context_;
    RecordingSession& recording_;
    std::vector<CaptureApplication> applications_{CaptureApplication::off(), CaptureApplication::systemOutput()};
    bool sourcesLoaded_ = false;
    std::vector<MicrophoneChoice> microphones_;
    std::int32_t selectedApplication_ = CaptureApplication::systemOutputID;
    std::string selectedMicrophone_;
};

}  // namespace varnelo
