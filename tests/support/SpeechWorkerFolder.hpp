#pragma once

#include "MeetingCore/AudioChunk.hpp"
#include "MeetingCore/DurableChunkStore.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"
#include "MeetingCore/SpeechConfiguration.hpp"
#include "MeetingCore/SpeechResult.hpp"
#include "MeetingCore/TranscriptionWindow.hpp"
#include "MeetingCore/Uuid.hpp"
#include "support/ChildProcess.hpp"
#include "support/ScopedEnvironmentVariable.hpp"
#include "support/TempDirectory.hpp"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace varnelo::test {

// Stand-in model files ("NEMO-STANDIN 1" and the given lines). An absent text leaves the file
// out of the models folder while the catalog still names it.
struct StandinModels {
    std::optional<std::string> nemotron;
    std::optional<std::string> parakeet;
    std::optional<std::string> diarization;
};

// Models that answer every call the same way: one word per second of the window's first
// three seconds, and every track's audio one speaker.
StandinModels scriptedModels();

// One track of a recording: samples laid out from `startSeconds` on, cut into 10-second chunks.
struct TrackAudio {
    AudioSource source = AudioSource::meeting;
    std::vector<float> samples;
    double startSeconds = 0;
};

// What one run of the worker printed and how it ended.
struct WorkerRun {
    // The exit status, or 128 + the signal that ended the process.
    int status = -1;
    // One entry per status line: the state, and ": " with the message when it has one. A line
    // that is not a status line of version 1 appears as "<not a status line> " and its text.
    std::vector<std::string> lines;
};

// A data folder made through the core (chunk store, job database, scheduler) and a models
// folder of stand-in models described by a catalog file of its own, for runs of the real
// Vocatrix program: it is started with --protocol 1 --root <root> --models <models> and the
// environment variables VARNELO_MODEL_CATALOG (the catalog) and NEMO_STANDIN_TRACE (the speech
// library's trace). A suite that starts it needs `add_dependencies(<suite> Vocatrix)`.
class SpeechWorkerFolder {
public:
    explicit SpeechWorkerFolder(const StandinModels& models = scriptedModels());

    // Writes the stand-in models and the catalog naming them (replacing earlier ones).
    void writeModels(const StandinModels& models);
    // Writes the four model files ("nemotron-asr", "asr", "diarization", "summary") with exactly
    // these contents (none: no file, the catalog describes an empty one) and the catalog.
    void writeModelFiles(const std::array<std::optional<std::string>, 4>& contents);

    // A meeting with the given tracks (several pieces of one track in time order): session
    // created, chunks committed and registered, and, with `queue`, its 60-second windows queued
    // (the shorter last one of each track too). Returns the windows, microphone windows first.
    std::vector<TranscriptionWindow> recordMeeting(const Uuid& meeting, const std::vector<TrackAudio>& tracks,
                                                   const std::optional<SpeechConfiguration>& configuration = {},
                                                   bool queue = true);

    // Runs Vocatrix on the folders to its end, its standard input (a pipe) closed right after
    // the start, as the app does.
    WorkerRun run(const ChildProcess::Environment& extra = {}) const;
    // Starts Vocatrix with output going to `output` (the caller follows and ends it).
    ChildProcess start(const std::filesystem::path& output, ChildProcess::Input input,
                       const ChildProcess::Environment& extra = {},
                       std::vector<std::string> arguments = {}) const;
    // The standard command line: --protocol 1 --root <root> --models <models>.
    std::vector<std::string> commandLine() const;

    // The stored result of a window's job.
    SpeechResult resultOf(const TranscriptionWindow& window) const;
    // Events the speech library traced, by name ("recognize", "asr_create", "stream_push", ...).
    std::vector<Json> traced(std::string_view event) const;

    TempDirectory folder;
    std::filesystem::path root = folder / "data";
    std::filesystem::path models = folder / "models";
    std::filesystem::path catalog = folder / "catalog.json";
    std::filesystem::path trace = folder / "trace.jsonl";
    DurableChunkStore chunkStore{root / "Meetings"};
    SQLiteJobStore jobs{root / SQLiteJobStore::fileName};
};

// The same folders for an engine inside the test process: the catalog and the library's trace
// are named through this process's environment, as the worker's are through its own.
struct EngineFolder : SpeechWorkerFolder {
    explicit EngineFolder(const StandinModels& standins = scriptedModels());

    ScopedEnvironmentVariable catalogSetting;
    ScopedEnvironmentVariable traceSetting;
};

// The status lines of a worker's output file, as WorkerRun::lines.
std::vector<std::string> statusLines(const std::filesystem::path& output);
// The exit status of a wait status as WorkerRun::status.
int exitStatus(int waitStatus);

// Non-silent audio: a quiet 440 Hz tone of `seconds`.
std::vector<float> tone(double seconds);

}  // namespace varnelo::test
