#pragma once

#include "support/app/FakeMicrophoneEnumerator.hpp"
#include "support/app/FakeRecordingCapture.hpp"
#include "support/app/FolderTrash.hpp"
#include "support/app/RecordingDesktopShell.hpp"
#include "support/app/ScriptedDialogs.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"
#include "VarneloApp/viewmodel/results/TranscriptAppearance.hpp"
#include "support/InMemoryUserPreferences.hpp"
#include "support/ManualExecutor.hpp"
#include "support/ScopedEnvironmentVariable.hpp"
#include "support/TempDirectory.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varnelo::test {

// A recorder view model on a manual executor over a temporary data folder, with fakes at every
// port: captures the test answers (one per recording, and the preview's), a microphone list,
// a file manager that notes what it was asked to show, scripted dialogs and the freedesktop
// trash of the temporary data home.
// HOME and XDG_DATA_HOME point into the temporary folder, so nothing of the user's is touched.
class RecorderHarness {
public:
    static constexpr auto autosaveDelay = std::chrono::seconds(60);

    RecorderHarness();
    ~RecorderHarness();
    RecorderHarness(const RecorderHarness&) = delete;
    RecorderHarness& operator=(const RecorderHarness&) = delete;

    // The view model on `dataFolder()` (or, with no value, on the saved choice or the default).
    RecorderViewModel& make(std::optional<std::filesystem::path> storageRoot);
    // Both run the main thread until the library has been read in the background.
    RecorderViewModel& make() { return make(dataFolder()); }
    // The view model at once, its library still being read until the main thread runs.
    RecorderViewModel& makeLoading(std::optional<std::filesystem::path> storageRoot);
    RecorderViewModel& model() { return *model_; }
    std::shared_ptr<RecorderViewModel> shared() { return model_; }
    // Releases the view model (and with it the application lock).
    void release() { model_.reset(); }

    std::filesystem::path dataFolder() const { return temp / "data"; }

    // Runs main-thread tasks as they come (also those posted from the view model's queues)
    // until `done` holds; false after `timeout` of real time.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // Edits the meeting's entry through the view model and runs the main thread until the
    // library has answered; whether the change is stored.
    bool edit(const Uuid& meeting, const std::function<void(MeetingEntry&)>& change);

    // Saves the library's field definitions through the view model and runs the main thread
    // until the library has answered: no value when stored, else the message.
    std::optional<std::string> saveCustomFields(const std::vector<MeetingFieldDefinition>& definitions);

    // Runs the main thread until the library's writer holds nothing more (every write handed
    // to it has reported back, failed or not).
    bool settleWrites();

    // Refreshes the capture sources and runs the main thread until the refresh has ended.
    bool refreshSources();
    // Changes the data folder's library through the core before the view model is made (the
    // view model reads "library.json" once, right after it is made).
    void seedLibrary(const std::function<void(LibrarySnapshot&)>& change) const;

    // The capture of the latest recording; null before the first start.
    FakeRecordingCapture* capture() const { return captures.empty() ? nullptr : captures.back().get(); }

    TempDirectory temp;
    ScopedEnvironmentVariable home{"HOME", (temp / "home").string()};
    ScopedEnvironmentVariable dataHome{"XDG_DATA_HOME", (temp / "home/.local/share").string()};
    ManualExecutor main;
    InMemoryUserPreferences preferences;
    // How transcripts look, on `preferences`: the app has one, shared by all its windows.
    TranscriptAppearance transcriptDisplay{preferences};
    FakeMicrophoneEnumerator microphones{main};
    RecordingDesktopShell shell;
    ScriptedDialogs dialogs;
    FolderTrash trash{temp / "home/.local/share/Trash"};
    // What the application list answers (after "Aus" and "Gesamter Systemton"), or its error.
    std::vector<CaptureApplication> runningApplications;
    std::exception_ptr applicationsError;
    // The recording captures made so far, and the level preview's.
    std::vector<std::shared_ptr<FakeRecordingCapture>> captures;
    std::vector<std::shared_ptr<FakeRecordingCapture>> previewCaptures;
    // Whether a new capture answers every call at once (see FakeRecordingCapture); the level
    // preview's captures too.
    bool capturesAnswerAtOnce = true;
    bool previewCapturesAnswerAtOnce = true;
    // The real capture in place of the fake, for tests on a sound server; set before `make`.
    RecorderViewModel::MakeCapture recordingCaptures;
    // The real listers in place of the fakes, for tests on a sound server; set before `make`.
    RecorderViewModel::ListApplications applicationLister;
    MicrophoneEnumerator* microphoneEnumerator = nullptr;
    // The real level preview's captures in place of the fakes, for tests on a sound server; set
    // before `make`.
    AudioPreviewController::MakeCapture levelPreviewCaptures;
    // The file system "library.json" is written through; the real one when null. Set before `make`.
    FileSystem* libraryFiles = nullptr;
    std::filesystem::path models = temp / "models";
    std::filesystem::path workers = temp / "workers";

private:
    RecorderViewModel::Ports ports();

    std::shared_ptr<RecorderViewModel> model_;
};

}  // namespace varnelo::test
