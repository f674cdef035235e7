#pragma once

#include "MeetingCore/AudioInputSelection.hpp"
#include "MeetingCore/Uuid.hpp"
#include "VarneloApp/capture/CaptureApplication.hpp"
#include "VarneloApp/capture/CaptureSamplePath.hpp"
#include "VarneloApp/capture/RecordingCapture.hpp"
#include "VarneloApp/capture/TrackSource.hpp"
#include "VarneloApp/support/SerialQueue.hpp"
#include "VarneloApp/support/TaskHandle.hpp"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varnelo {

class CaptureEnvironment;
class DurableChunkStore;
class SQLiteJobStore;
class TrackStream;
struct MeetingSession;

// Records one meeting as two tracks, the meeting sound (one application, or everything the
// system plays) and the microphone, each converted to 16 kHz mono and cut into durable chunks
// of at most 10 seconds. Reports to its owner only through `CaptureEvent`s handed to one
// callback on its capture queue "local.varnelo.capture"; the owner moves them on.
//
// Start, stop, pause and mute are called on the main executor and finish there later: they
// never block it on the sound server. Starts and stops are told apart by a generation that
// every start and stop renews; a start that finds it renewed at one of its checkpoints gives
// up with CancellationError, and a stop always takes over. Each transition is written to the
// audio life-cycle log.
//
// Made and kept as a shared object; background work holds it weakly.
class CaptureService final : public RecordingCapture, public std::enable_shared_from_this<CaptureService> {
public:
    using EventHandler = CaptureSamplePath::EventHandler;
    using ClockWriter = CaptureSamplePath::ClockWriter;
    using Writers = CaptureSamplePath::Writers;
    using ApplicationsHandler = std::function<void(std::vector<CaptureApplication> list, std::exception_ptr error)>;

    static constexpr int secondsPerChunk = 10;
    static constexpr double stopDeadlineSeconds = 5.0;

    static constexpr const char* stopNotConfirmed =
        "Das System hat das Beenden der Audioquelle nicht bestätigt. Gesichertes Audio bleibt erhalten. Bitte App "
        "neu öffnen.";
    // The start hints: before any start, while the meeting source is looked up, and while the
    // sound-server streams are being started.
    static constexpr const char* initialHint = "Die Audioquelle antwortet nicht. Quelle und Berechtigungen prüfen.";
    static constexpr const char* systemAudioHint =
        "Das System hat den Systemaudiozugriff nicht bestätigt. Bitte die Bildschirm- und Audiofreigabe prüfen. "
        "Danach Quellen aktualisieren.";
    static constexpr const char* startingSourcesHint =
        "Die Audioquelle konnte nicht gestartet werden. Bitte die App neu öffnen und das ausgewählte Gerät prüfen.";
    static constexpr const char* alreadyRecording = "Aufnahme läuft bereits.";
    static constexpr const char* noInput = "Bitte mindestens einen Toneingang auswählen.";
    static constexpr const char* registrationMissing = "Audio gesichert, Datenbankeintrag fehlt: ";

    // A capture with the given chunk writers per track and clock writer (none of either for
    // the level preview, which stores nothing). `environment` must outlive it.
    static std::shared_ptr<CaptureService> make(CaptureEnvironment& environment, Writers writers,
                                                ClockWriter saveClock, EventHandler onEvent);
    // A recording's capture: a chunk writer of 10-second chunks for every track the session
    // selects, committing to `store` and registering in `database` (both must outlive it),
    // and the clock writer of "capture-clock.json" in the meeting's folder.
    static std::shared_ptr<CaptureService> recording(CaptureEnvironment& environment, const DurableChunkStore& store,
                                                     SQLiteJobStore& database, const MeetingSession& session,
                                                     EventHandler onEvent);
    // The writers and the clock writer of `recording`. Every durable chunk gives one
    // `committed` event, after one `warning` when the database refused it (the chunk still
    // counts as saved; finalising the recording registers it again).
    static Writers chunkWriters(const DurableChunkStore& store, SQLiteJobStore& database,
                                const MeetingSession& session, const EventHandler& onEvent);
    static ClockWriter clockWriter(const DurableChunkStore& store, const Uuid& sessionID);

    // The meeting-source picker's list (see `capturableApplications`); `done` runs on the
    // main executor. When the sound server cannot be asked, the list holds the two fixed
    // entries and the error says why.
    static void applications(CaptureEnvironment& environment, ApplicationsHandler done);

    ~CaptureService() override;
    CaptureService(const CaptureService&) = delete;
    CaptureService& operator=(const CaptureService&) = delete;

    // Checks the choice, opens the sample path (writing the recording clock) and starts the
    // sound-server streams: the meeting sound first, then the microphone. Fails with the
    // German MeetingErrors of the sound server and of the checks ("Aufnahme läuft bereits.",
    // "Bitte mindestens einen Toneingang auswählen.", "Die ausgewählte Anwendung ist nicht
    // mehr verfügbar. Quellen neu laden.", "Das ausgewählte Mikrofon ist nicht verfügbar."),
    // the clock writer's error, or CancellationError. A failure after the streams were being
    // started stops whatever had started.
    void start(std::int32_t applicationPID, std::optional<std::string> microphoneID, CancellationToken cancellation,
               Completion done) override;
    // Seals both tracks (committing their buffered audio), then stops the streams and waits
    // for that up to 5 seconds (AudioDeadlineError with `stopNotConfirmed` after that; a later
    // stop waits for the same stopping again). A seal failure is reported at once and leaves
    // the streams running; a later stop retries the chunks that could not be committed.
    void stop(CancellationToken cancellation, Completion done) override;
    // Pause closes both tracks' spans and drops audio until resumed; mute does so for the
    // microphone only. A failure to close a span is reported and changes nothing.
    void setPaused(bool paused, Completion done) override;
    void setMuted(bool muted, Completion done) override;

    bool hasActiveCapture() const override { return stream_ != nullptr || legacyMicrophone_ != nullptr; }
    std::string startupHint() const override { return startupHint_; }

private:
    struct StartAttempt;
    using Attempt = std::shared_ptr<StartAttempt>;

    CaptureService(CaptureEnvironment& environment, Writers writers, ClockWriter saveClock, EventHandler onEvent);

    bool outdated(const StartAttempt& attempt) const;
    Completion continueStart(const Attempt& attempt,
                             void (CaptureService::*step)(const Attempt&, std::exception_ptr));
    void openMeetingSource(const Attempt& attempt, std::exception_ptr error);
    void openSources(const Attempt& attempt);
    void startSources(const Attempt& attempt);
    void afterStreamStart(const Attempt& attempt, std::exception_ptr error);
    void afterMicrophoneStart(const Attempt& attempt, std::exception_ptr error);
    void cleanUp(const Attempt& attempt, std::exception_ptr error);
    void waitForSourcesToStop(CancellationToken cancellation, Completion done);

    std::shared_ptr<TrackStream> makeStream(TrackSource source, bool microphone);
    void onQueue(std::function<void(CaptureSamplePath&)> body, Completion done);

    CaptureEnvironment& environment_;
    std::shared_ptr<SerialQueue> queue_;
    std::shared_ptr<CaptureSamplePath> samplePath_;
    // Main-thread state of start and stop.
    std::shared_ptr<TrackStream> stream_;
    std::shared_ptr<TrackStream> legacyMicrophone_;
    Uuid lifecycleGeneration_;
    // The stopping of the sources that a stop found; it goes on when a stop gives up waiting.
    struct Stopping {
        std::shared_ptr<TaskHandle> task;
        std::shared_ptr<TrackStream> stream;
        std::shared_ptr<TrackStream> microphone;
    };
    std::optional<Stopping> stopTask_;
    std::string startupHint_ = initialHint;
};

}  // namespace varnelo
