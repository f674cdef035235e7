/*
 * Builds the InferenceController under test and wires its hooks to ControllerSetup's public
 * fields. `build` creates the controller on the manual executor with the data folder, an optional
 * job store, the models folder and `workerFolder`. It installs a title hook that pops
 * `titleCandidates` from the front and counts every question, records generated titles, and
 * subscribes to record each status change. `rebuild` drops the subscription before the controller.
 * `runUntil` drives the executor in 20 ms slices until a deadline.
 */
#include "ControllerSetup.hpp"

#include "MeetingCore/DiarizationResult.hpp"
#include "MeetingCore/MeetingFolder.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "support/StoreWithSession.hpp"
#include "support/TestPrograms.hpp"

namespace varnelo::test {

ControllerSetup::ControllerSetup(const StandinModels& models) : folder(models) {}

// Drops the subscription and then the controller, while `main`, `folder` and the lists that the
// hooks write to still exist.
ControllerSetup::~ControllerSetup() {
    rebuild();
}

InferenceController& ControllerSetup::controller() {
    // The first call builds with the job database; later calls return the same controller until
    // `rebuild`.
    return controller_ ? *controller_ : build(&folder.jobs);
}

InferenceController& ControllerSetup::controllerWithoutStorage() {
    // Dropping both first removes the old subscription before its controller. `build` alone would
    // replace `controller_` while `subscription_` still held the old observer.
    rebuild();
    return build(nullptr);
}

void ControllerSetup::rebuild() {
    subscription_.reset();
    controller_.reset();
}

InferenceController& ControllerSetup::build(SQLiteJobStore* database) {
    controller_ = std::make_unique<InferenceController>(main, folder.root, database, folder.models, workerFolder);
    InferenceController& built = *controller_;
    // Example: with `titleCandidates` {A}, the first call returns A and the second returns
    // nullopt, leaving `titleQuestions` at 2.
    built.setNextTitleCandidate([this]() -> std::optional<Uuid> {
        ++titleQuestions;
        if (titleCandidates.empty()) return std::nullopt;
        const Uuid next = titleCandidates.front();
        titleCandidates.erase(titleCandidates.begin());
        return next;
    });
    built.setDidGenerateTitle([this](const Uuid& meeting) { generatedTitles.push_back(meeting); });
    // A status is recorded only when it differs from the last recorded one, so repeated
    // notifications with the same text add nothing. Capturing `built` by reference holds because
    // the subscription is always reset before the controller.
    subscription_ = built.observe([this, &built] {
        if (statuses.empty() || statuses.back() != built.status()) statuses.push_back(built.status());
    });
    return built;
}

bool ControllerSetup::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    // Some conditions are files the workers write, which post nothing: look again now and then.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Each slice returns false while `done` is still false. The deadline is checked only between
    // slices, so a wait can overrun `timeout` by up to one slice.
    while (!main.runUntil(done, std::chrono::milliseconds(20))) {
        if (std::chrono::steady_clock::now() > deadline) return false;
    }
    return true;
}

Uuid ControllerSetup::createMeeting() {
    const Uuid meeting = Uuid::random();
    folder.chunkStore.createSession(consentedSession(meeting));
    return meeting;
}

Uuid ControllerSetup::queueJob() {
    const Uuid meeting = createMeeting();
    // The job gets a name derived from the meeting, the transcription kind and an empty JSON
    // payload.
    folder.jobs.enqueue(WorkItem{"window-" + meeting.text(), meeting, std::string(WorkItem::transcribeKind), "{}"});
    return meeting;
}

Uuid ControllerSetup::unfinishedDiarization() {
    const Uuid meeting = createMeeting();
    // Writes a diarization result under the meeting's folder in the data root. That file alone is
    // enough for the controller to see speech work.
    TranscriptStorage::save(DiarizationResult(meeting, Uuid::random(), false, {}),
                            meetingFolder(folder.root, meeting) / DiarizationResult::fileName);
    return meeting;
}

void ControllerSetup::useBuiltWorkers() {
    rebuild();
    // Takes effect only for the next controller, hence the `rebuild` first. The built worker
    // programs are found in the folder of the Vocatrix test program.
    workerFolder = testProgram("Vocatrix").parent_path();
}

}  // namespace varnelo::test
