#pragma once

#include "MeetingCore/DurableChunkStore.hpp"
#include "MeetingCore/FileSystem.hpp"
#include "MeetingCore/MeetingSession.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"
#include "MeetingCore/UserPreferences.hpp"
#include "VarneloApp/capture/AudioPreviewController.hpp"
#include "VarneloApp/capture/CaptureApplication.hpp"
#include "VarneloApp/capture/MicrophoneEnumerator.hpp"
#include "VarneloApp/capture/RecordingCapture.hpp"
#include "VarneloApp/support/Executor.hpp"
#include "VarneloApp/viewmodel/ports/DesktopShell.hpp"
#include "VarneloApp/viewmodel/ports/DesktopTrash.hpp"
#include "VarneloApp/viewmodel/ports/RecorderDialogs.hpp"

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace varnelo {

// Everything outside the recorder view model. References must outlive it.
struct RecorderPorts {
    using MakeCapture = std::function<std::shared_ptr<RecordingCapture>(
        const DurableChunkStore& store, SQLiteJobStore& database, const MeetingSession& session,
        PreviewCapture::EventHandler onEvent)>;
    using ApplicationsHandler = std::function<void(std::vector<CaptureApplication> list, std::exception_ptr error)>;
    using ListApplications = std::function<void(ApplicationsHandler done)>;

    Executor& main;
    // The capture of one recording (the app makes CaptureService::recording).
    MakeCapture makeCapture;
    // The meeting-source picker's list (the app asks CaptureService::applications).
    ListApplications listApplications;
    MicrophoneEnumerator& microphones;
    // The level preview's captures, used when no preview controller is handed in.
    AudioPreviewController::MakeCapture previewCaptures;
    UserPreferences& preferences;
    DesktopTrash& trash;
    DesktopShell& shell;
    RecorderDialogs& dialogs;
    // The models folder and the folder of the worker programs, for the processing
    // controller and the reprocessing's model check.
    std::filesystem::path models;
    std::filesystem::path workers;
    // The file system "library.json" and the event logs are written through (tests hand in a
    // slow or failing one).
    FileSystem& libraryFiles = FileSystem::real();
};

}  // namespace varnelo
