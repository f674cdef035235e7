/*
 * Builds a recorder view model whose ports are all test fakes unless the test sets a real one, and
 * drives it by running the manual main executor until a condition holds. `ports()` is read only
 * when the model is made, so every override and answer-at-once flag must be set before `make`.
 * Each helper below starts one view-model operation and runs the executor until that operation's
 * completion has been seen.
 */
#include "support/app/RecorderHarness.hpp"

#include "support/app/RecorderViewModelProbe.hpp"

#include "MeetingCore/MeetingLibrary.hpp"

namespace varnelo::test {

RecorderHarness::RecorderHarness() {
    // HOME and XDG_DATA_HOME point into these folders, so they exist before anything reads them.
    std::filesystem::create_directories(temp / "home/.local/share");
    std::filesystem::create_directories(models);
    std::filesystem::create_directories(workers);
}

RecorderHarness::~RecorderHarness() {
    // Work the view model left on its queues reports back as main-thread tasks, which are
    // dropped with the executor; the model goes first so its queues are joined.
    model_.reset();
}

RecorderViewModel::Ports RecorderHarness::ports() {
    return RecorderViewModel::Ports{
        .main = main,
        .makeCapture =
            [this](const DurableChunkStore& store, SQLiteJobStore& database, const MeetingSession& session,
                   PreviewCapture::EventHandler onEvent) -> std::shared_ptr<RecordingCapture> {
                // A factory the test has set replaces the fake entirely, and then nothing is added
                // to `captures`.
                if (recordingCaptures) return recordingCaptures(store, database, session, std::move(onEvent));
                auto capture = std::make_shared<FakeRecordingCapture>(main, std::move(onEvent));
                // The flag is read as each capture is made, so changing it later affects only
                // later captures.
                capture->answerAtOnce = capturesAnswerAtOnce;
                // Points this capture's commits at the recording's own store, database and session
                // id.
                capture->recordInto(store, database, session.id);
                captures.push_back(capture);
                return capture;
            },
        .listApplications = applicationLister ? applicationLister :
            [this](RecorderViewModel::ApplicationsHandler done) {
                // Posted, so the list arrives in a later main-thread task, as a lister working
                // elsewhere would answer.
                main.post([this, done = std::move(done)] {
                    // The list always starts with the off entry and system output, then
                    // `runningApplications`. `applicationsError` is passed along with it.
                    std::vector<CaptureApplication> list{CaptureApplication::off(), CaptureApplication::systemOutput()};
                    list.insert(list.end(), runningApplications.begin(), runningApplications.end());
                    done(list, applicationsError);
                });
            },
        .microphones = microphoneEnumerator ? *microphoneEnumerator : microphones,
        .previewCaptures =
            [this](PreviewCapture::EventHandler onEvent) -> std::shared_ptr<PreviewCapture> {
                if (levelPreviewCaptures) return levelPreviewCaptures(std::move(onEvent));
                auto capture = std::make_shared<FakeRecordingCapture>(main, std::move(onEvent));
                capture->answerAtOnce = previewCapturesAnswerAtOnce;
                previewCaptures.push_back(capture);
                return capture;
            },
        .preferences = preferences,
        .trash = trash,
        .shell = shell,
        .dialogs = dialogs,
        .models = models,
        .workers = workers,
        .libraryFiles = libraryFiles != nullptr ? *libraryFiles : FileSystem::real(),
    };
}

RecorderViewModel& RecorderHarness::make(std::optional<std::filesystem::path> storageRoot) {
    makeLoading(std::move(storageRoot));
    // Waits for the background library read, bounded by `runUntil`'s default timeout.
    runUntil([this] { return !model_->isLibraryLoading(); });
    return *model_;
}

RecorderViewModel& RecorderHarness::makeLoading(std::optional<std::filesystem::path> storageRoot) {
    model_ = RecorderViewModel::make(ports(), std::move(storageRoot), nullptr, autosaveDelay);
    return *model_;
}

bool RecorderHarness::settleWrites() {
    // True at once when no model exists.
    return !model_ || runUntil([this] { return RecorderViewModelProbe::writerIdle(*model_); });
}

bool RecorderHarness::edit(const Uuid& meeting, const std::function<void(MeetingEntry&)>& change) {
    std::optional<bool> stored;
    model().editMeeting(meeting, change, [&stored](bool answer) { stored = answer; });
    // False when the wait times out or when the library declined the change.
    return runUntil([&stored] { return stored.has_value(); }) && *stored;
}

std::optional<std::string> RecorderHarness::saveCustomFields(const std::vector<MeetingFieldDefinition>& definitions) {
    std::optional<std::optional<std::string>> answer;
    model().saveCustomFields(definitions, [&answer](std::optional<std::string> error) { answer = std::move(error); });
    // A timeout comes back as a message, in the same form as a library error.
    if (!runUntil([&answer] { return answer.has_value(); })) return "no answer from the library";
    return *answer;
}

bool RecorderHarness::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return main.runUntil(done, timeout);
}

bool RecorderHarness::refreshSources() {
    bool ended = false;
    // Needs a model, since `model_` is used without a check.
    model_->sources().refreshSources([&ended] { ended = true; });
    return runUntil([&ended] { return ended; });
}

void RecorderHarness::seedLibrary(const std::function<void(LibrarySnapshot&)>& change) const {
    // Writes straight through the core's library on the data folder. A view model reads that file
    // only once, right after it is made, so the change reaches only a model made afterwards.
    MeetingLibrary(dataFolder()).update(change);
}

}  // namespace varnelo::test
