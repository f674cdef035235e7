/*
 * Decides on the main thread when to run one of two external worker programs and turns their
 * reports into the status text, error text and revision counter that the views read. kick picks
 * the work. It does nothing while stopping, during maintenance, while a process lives or without a
 * database, and during capture it only sets a status. Otherwise it runs the speech worker when
 * jobs are pending or diarization is unfinished, and else the summary worker for a title
 * candidate. The worker's reader and exit threads only post tasks guarded by a weak reference to
 * self_, so receive, ended and the tick run on main and are skipped once the controller is gone.
 * ended calls kick again after a success, a capture interruption or a title run, which chains runs
 * until nothing is left.
 */
#include "VarneloApp/processing/InferenceController.hpp"

#include "MeetingCore/AudioArchive.hpp"
#include "MeetingCore/Date.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/ModelCatalog.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"

#include <sys/stat.h>

#include <array>
#include <csignal>
#include <exception>
#include <system_error>
#include <utility>

namespace varnelo {
namespace {

constexpr std::string_view capturingStatus = "Audio wird gesichert. Die lokale KI startet nach Aufnahmeende.";
constexpr std::string_view genericFailure = "Lokale Verarbeitung fehlgeschlagen.";

// What one state word of a worker does to the status text and the change counter.
struct StateEffect {
    std::string_view state;
    std::string_view status;
    bool raisesRevision;
};

// State words missing from this table leave the status as it is. Entries that raise the revision
// make the views reload.
constexpr std::array<StateEffect, 10> stateEffects{{
    {"loading", "Sprachmodelle werden geprüft und geladen …", false},
    {"transcribing", "Audio wird lokal transkribiert …", false},
    {"diarizing", "Stimmen werden lokal zugeordnet …", false},
    {"saved", "Transkript gespeichert", true},
    {"loadingSummary", "Zusammenfassungsmodell wird geladen …", false},
    {"summarizing", "Zusammenfassung entsteht lokal …", false},
    {"titling", "Meeting-Titel wird lokal erstellt …", false},
    {"titleFinished", "Meeting-Titel erstellt", true},
    {"finished", "Lokale Verarbeitung abgeschlossen", true},
    {"summaryFinished", "Lokale Verarbeitung abgeschlossen", true},
}};

bool isExecutableFile(const std::filesystem::path& file) {
    struct stat info {};
    // A regular file with an execute bit for owner, group or others.
    return ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0111) != 0;
}

using Self = std::weak_ptr<InferenceController*>;

// A main-thread task that runs `step` only if the controller still exists.
Executor::Task whileAlive(Self self, std::function<void(InferenceController&)> step) {
    return [self = std::move(self), step = std::move(step)] {
        // The lock fails once the destructor has reset self_.
        if (const auto controller = self.lock()) step(**controller);
    };
}

std::string currentErrorText() {
    return describeError(std::current_exception());
}

}  // namespace

InferenceController::InferenceController(Executor& main, std::filesystem::path root,
                                         SQLiteJobStore* database, std::filesystem::path models,
                                         std::filesystem::path workers)
    : main_(main),
      root_(std::move(root)),
      models_(std::move(models)),
      workers_(std::move(workers)),
      database_(database) {
    try {
        speechConfiguration_ = SpeechConfiguration::loadDefaults(root_);
    } catch (...) {
        // On failure the previous value stays. If both loads fail, the second message overwrites
        // the first.
        error_ = "Spracheinstellungen konnten nicht geladen werden: " + currentErrorText();
    }
    try {
        summaryInstructions_ = SummaryInstructions::loadDefaults(root_);
    } catch (...) {
        error_ = "Zusammenfassungs-Einstellungen konnten nicht geladen werden: " + currentErrorText();
    }
}

InferenceController::~InferenceController() {
    // Clearing self_ first makes tasks already posted find no controller.
    self_.reset();
    process_.reset();
}

// The work decision -------------------------------------------------------------------------

void InferenceController::kick() {
    if (stopping_ || maintenanceActive_ || process_ || !database_) return;
    // This kick supersedes any scheduled recheck.
    pendingRecheck_ = 0;
    if (captureActive_) {
        status_ = capturingStatus;
        changed();
        return;
    }
    std::map<std::string, int> counts;
    bool unfinishedDiarization = false;
    try {
        database_->recoverExpired(Date::now());
        counts = database_->jobStats(std::nullopt);
        // operator[] reads a missing state as 0. Jobs still running after recoverExpired make kick
        // wait and try again after recheckDelay.
        if (counts["running"] > 0) {
            status_ = "Unterbrochener Auftrag wird freigegeben …";
            scheduleRecheck();
            changed();
            return;
        }
        unfinishedDiarization = TranscriptStorage::hasUnfinishedDiarization(root_);
    } catch (...) {
        error_ = currentErrorText();
        changed();
        return;
    }
    if (counts["pending"] > 0 || unfinishedDiarization) {
        // Speech work is gated on the diarization model alone.
        if (!ModelCatalog::present(ModelCatalog::diarizationID, models_)) {
            status_ = "Sprachmodelle fehlen. Audio bleibt gesichert.";
            changed();
            return;
        }
        launch(speechWorkerName, std::nullopt, false);
        return;
    }
    if (!ModelCatalog::present(ModelCatalog::summaryID, models_) || !nextTitleCandidate_) return;
    const std::optional<Uuid> candidate = nextTitleCandidate_();
    if (!candidate) return;
    // The candidate is recorded before the launch; ended erases it again only when capture
    // interrupted the run.
    attemptedTitles_.insert(*candidate);
    launch(summaryWorkerName, candidate, true);
}

void InferenceController::scheduleRecheck() {
    // Each recheck is numbered, and only the newest one still pending runs kick. After rechecks 3
    // and 4, task 3 finds 4 and does nothing; a kick in between sets the counter to 0 and cancels
    // both.
    const std::uint64_t recheck = ++rechecks_;
    pendingRecheck_ = recheck;
    main_.postAfter(recheckDelay, whileAlive(self_, [recheck](InferenceController& controller) {
        if (controller.pendingRecheck_ == recheck) controller.kick();
    }));
}

// Launch and supervision --------------------------------------------------------------------

void InferenceController::launch(std::string_view name, const std::optional<Uuid>& session, bool titleOnly) {
    const std::filesystem::path executable = workers_ / name;
    // A relative workers folder is refused like a missing file.
    if (!workers_.is_absolute() || !isExecutableFile(executable)) {
        error_ = "Lokaler KI-Helper fehlt. Bitte die App neu bauen.";
        changed();
        return;
    }
    // Sets at most one of the two sessions: the title session for a title run, the summary session
    // for a run with a session.
    summarySession_ = titleOnly ? std::nullopt : session;
    titleSession_ = titleOnly ? session : std::nullopt;
    if (titleOnly) {
        status_ = "Meeting-Titel wird erstellt …";
    } else if (!session) {
        status_ = "Sprachmodelle werden geprüft und geladen …";
    } else {
        status_ = "Zusammenfassung wird vorbereitet …";
    }
    try {
        process_ = startWorker(executable, session, titleOnly);
    } catch (const std::system_error& failure) {
        // Nothing will run, so no ended call will clear them.
        summarySession_.reset();
        titleSession_.reset();
        error_ = "Der lokale KI-Helper „" + std::string(name) + "“ konnte nicht gestartet werden: " +
                 systemReason(failure.code());
        changed();
        return;
    }
    // The end of its input is the speech worker's request to drain the queue and exit; the
    // summary worker ignores it.
    process_->closeInput();
    // Ticks compare against this id. ended and shutdown set it to 0, which ends the tick chain of
    // that run.
    monitoredRun_ = ++runs_;
    scheduleTick(monitoredRun_);
    changed();
}

std::unique_ptr<WorkerProcess> InferenceController::startWorker(const std::filesystem::path& executable,
                                                                const std::optional<Uuid>& session, bool titleOnly) {
    // Example: "--protocol 1 --root R --models M --session U --title-only" for a title run.
    std::vector<std::string> arguments{"--protocol", "1", "--root", root_.string(), "--models", models_.string()};
    if (session) arguments.insert(arguments.end(), {"--session", session->text()});
    if (titleOnly) arguments.emplace_back("--title-only");
    // Both threads of the run only post: every step on the controller happens on the main thread.
    Executor& main = main_;
    const Self self = self_;
    const auto readOutput = [&main, self](FileDescriptor output) {
        WorkerStatusReader([&main, self](WorkerStatusReader::Line line) {
            main.post(whileAlive(self, [line = std::move(line)](InferenceController& controller) {
                controller.receive(line);
            }));
        }).read(std::move(output));
    };
    // titleOnly is taken at launch, so ended knows which kind of run ended.
    const auto ended = [&main, self, titleOnly](int exitStatus) {
        main.post(whileAlive(self, [exitStatus, titleOnly](InferenceController& controller) {
            controller.ended(exitStatus, titleOnly);
        }));
    };
    return std::make_unique<WorkerProcess>(executable, arguments, readOutput, ended);
}

// The monitor only makes the meeting views reload what the worker has written so far.
void InferenceController::scheduleTick(std::uint64_t run) {
    main_.postAfter(monitorInterval, whileAlive(self_, [run](InferenceController& controller) {
        if (controller.monitoredRun_ != run) return;
        controller.raiseRevision();
        controller.scheduleTick(run);
        controller.changed();
    }));
}

void InferenceController::receive(const WorkerStatusReader::Line& line) {
    // A failure report sets the error but leaves the process running; its exit still goes through
    // ended.
    if (line.state == "jobFailed" || line.state == "failed") {
        error_ = line.message.value_or(std::string(genericFailure));
        changed();
        return;
    }
    // Only the first matching entry counts.
    for (const StateEffect& effect : stateEffects) {
        if (effect.state != line.state) continue;
        status_ = effect.status;
        if (effect.raisesRevision) raiseRevision();
        changed();
        return;
    }
}

void InferenceController::ended(int exitStatus, bool titleOnly) {
    monitoredRun_ = 0;
    process_.reset();
    summarySession_.reset();
    raiseRevision();
    // Takes the title session and clears it in one step.
    const std::optional<Uuid> title = std::exchange(titleSession_, std::nullopt);
    const bool interrupted = std::exchange(interruptedForCapture_, false);
    if (title) {
        if (interrupted) {
            // An interrupted title is no longer recorded as attempted.
            attemptedTitles_.erase(*title);
        } else if (exitStatus == 0 && didGenerateTitle_) {
            didGenerateTitle_(*title);
        }
    }
    // The error is set only when no error is set yet, the controller is not stopping and capture
    // did not interrupt the run.
    if (exitStatus != 0 && !error_ && !stopping_ && !interrupted) {
        error_ = titleOnly ? "Der automatische Meeting-Titel konnte nicht erstellt werden. Du kannst das Meeting "
                             "selbst umbenennen."
                           : "KI-Verarbeitung wurde unterbrochen. Gesicherte Ergebnisse bleiben erhalten. Erneut "
                             "versuchen ist nach Freigabe des Auftrags möglich.";
    }
    changed();
    // A failed speech or summary run is not followed by kick, so its error stays until retry or
    // another trigger.
    if (exitStatus == 0 || interrupted || titleOnly) kick();
}

void InferenceController::captureChanged(bool active) {
    captureActive_ = active;
    if (process_) {
        if (active) {
            // This flag makes ended treat the coming exit as an interruption: it sets no error and
            // kicks again.
            interruptedForCapture_ = true;
            process_->signal(SIGTERM);
        } else {
            process_->closeInput();
        }
    }
    // With a worker still alive kick returns at once. Otherwise it shows the capture status or
    // starts work.
    kick();
}

void InferenceController::shutdown() {
    stopping_ = true;
    monitoredRun_ = 0;
    // Neither the tick nor a pending recheck may run again.
    pendingRecheck_ = 0;
    if (process_) {
        process_->closeInput();
        process_->signal(SIGTERM);
    }
}

// Settings and requests ---------------------------------------------------------------------

void InferenceController::saveSpeechConfiguration(const SpeechConfiguration& configuration) {
    // The stored value is the one saveAsDefaults returns, not the argument.
    speechConfiguration_ = configuration.saveAsDefaults(root_);
    changed();
}

void InferenceController::saveSummaryBasePrompt(const std::string& basePrompt) {
    if (!database_) throw MeetingError::storage("Lokaler Speicher ist nicht verfügbar.");
    // The defaults carry no meeting prompt.
    summaryInstructions_ = SummaryInstructions{basePrompt, ""}.saveAsDefaults(root_);
    changed();
}

void InferenceController::summarize(const Uuid& meeting, const std::string& meetingPrompt) {
    // Refused silently while anything else runs or capture is active.
    if (!database_ || maintenanceActive_ || process_ || captureActive_) return;
    if (!ModelCatalog::present(ModelCatalog::summaryID, models_)) {
        error_ = "Das Zusammenfassungsmodell fehlt.";
        changed();
        return;
    }
    try {
        // The request is written under root_ before the worker for that meeting is launched. If
        // writing fails, nothing is launched.
        SummaryInstructions{summaryInstructions_.basePrompt, meetingPrompt}.saveAsRequest(meeting, root_);
    } catch (...) {
        error_ = currentErrorText();
        changed();
        return;
    }
    // The previous error is cleared only once the request is saved.
    error_.reset();
    launch(summaryWorkerName, meeting, false);
}

void InferenceController::retry(const Uuid& meeting) {
    if (maintenanceActive_ || process_) return;
    if (AudioArchive::removed(meeting, root_)) return;
    // Without a database, retry only clears the error and raises the revision, because kick
    // returns at once.
    if (database_) {
        try {
            database_->retrySession(meeting);
        } catch (...) {
            error_ = currentErrorText();
            changed();
            return;
        }
    }
    error_.reset();
    kick();
    raiseRevision();
    changed();
}

}  // namespace varnelo
