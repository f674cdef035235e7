#include "support/SpeechWorkerFolder.hpp"

#include "MeetingCore/ModelCatalog.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/WindowPlanner.hpp"
#include "MeetingCore/WorkScheduler.hpp"
#include "support/FileTree.hpp"
#include "support/StoreWithSession.hpp"
#include "support/TestModelCatalog.hpp"
#include "support/TestPrograms.hpp"
#include "support/Tone.hpp"

#include <sys/wait.h>

#include <cstdlib>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace varnelo::test {

namespace {

// Ten seconds at the 16 kHz rate commitTrack uses, so a 25 s track becomes chunks of 160000,
// 160000 and 80000 samples.
constexpr std::int64_t chunkSamples = 160'000;

// Scales by 32768 and rounds; the clamp keeps 1.0 (32768) from wrapping, so it becomes 32767,
// while -1.0 maps to -32768.
std::vector<std::int16_t> pcm(std::span<const float> samples) {
    std::vector<std::int16_t> values(samples.size());
    std::transform(samples.begin(), samples.end(), values.begin(), [](float sample) {
        return static_cast<std::int16_t>(std::clamp<long>(std::lround(sample * 32768.0f), -32768, 32767));
    });
    return values;
}

// Each chunk is committed with its PCM and numbered on from firstSequence. It starts at the track
// start plus its sample offset, so the second chunk of a track at 5 s starts at 15 s. An empty
// track gives no chunks.
std::vector<AudioChunk> commitTrack(const DurableChunkStore& store, const Uuid& meeting, const TrackAudio& track,
                                    std::int64_t firstSequence) {
    std::vector<AudioChunk> chunks;
    const auto total = static_cast<std::int64_t>(track.samples.size());
    for (std::int64_t first = 0, sequence = firstSequence; first < total; first += chunkSamples, ++sequence) {
        const std::int64_t count = std::min(chunkSamples, total - first);
        const AudioChunk chunk(Uuid::random(), meeting, track.source, sequence,
                               track.startSeconds + static_cast<double>(first) / 16000.0, count, 16000);
        store.commit(chunk, pcm(std::span(track.samples).subspan(static_cast<std::size_t>(first),
                                                                 static_cast<std::size_t>(count))));
        chunks.push_back(chunk);
    }
    return chunks;
}

}  // namespace

StandinModels scriptedModels() {
    return {"kind=asr-script\nword=0 900 Nemotron\nword=1000 1900 hört.\nword=2000 2900 zu\n",
            "kind=asr-script\nword=0 900 Parakeet\nword=1000 1900 hört.\nword=2000 2900 zu\n",
            "kind=diar-script\nsegment=0 30 0\nsegment=30 86400 1\n"};
}

SpeechWorkerFolder::SpeechWorkerFolder(const StandinModels& standins) {
    std::filesystem::create_directories(models);
    writeModels(standins);
}

void SpeechWorkerFolder::writeModels(const StandinModels& standins) {
    const auto standin = [](const std::optional<std::string>& lines) -> std::optional<std::string> {
        if (!lines) return std::nullopt;
        return "NEMO-STANDIN 1\n" + *lines;
    };
    writeModelFiles({standin(standins.nemotron), standin(standins.parakeet), standin(standins.diarization),
                     std::string("not a chat model")});
}

// Contents map by position onto the catalog's first four entries, and at() throws if there are
// fewer. Each file is removed first so that an empty entry leaves no file from an earlier call.
void SpeechWorkerFolder::writeModelFiles(const std::array<std::optional<std::string>, 4>& contents) {
    // The published ids and file names (or this folder's own catalog, which repeats them).
    const std::vector<LocalModel> published = ModelCatalog::models();
    for (std::size_t index = 0; index < contents.size(); ++index) {
        const std::filesystem::path file = models / published.at(index).filename;
        std::filesystem::remove(file);
        if (contents[index]) std::ofstream(file, std::ios::binary) << *contents[index];
    }
    writeTestModelCatalog(catalog, models);
}

std::vector<TranscriptionWindow> SpeechWorkerFolder::recordMeeting(const Uuid& meeting,
                                                                   const std::vector<TrackAudio>& tracks,
                                                                   const std::optional<SpeechConfiguration>& configuration,
                                                                   bool queue) {
    chunkStore.createSession(consentedSession(meeting));
    if (configuration) TranscriptStorage::save(*configuration, SpeechConfiguration::sessionURL(meeting, root));
    std::vector<AudioChunk> all;
    std::vector<TranscriptionWindow> windows;
    // Sources are visited in allCases order, so the returned windows are grouped by source in that
    // order.
    for (const AudioSource source : allCases<AudioSource>()) {
        std::vector<AudioChunk> ofSource;
        for (const TrackAudio& track : tracks) {
            if (track.source != source) continue;
            // Tracks of one source share numbering: after a 15 s first piece (two chunks), the
            // next piece starts at sequence 2.
            const auto sequence = static_cast<std::int64_t>(ofSource.size());
            const std::vector<AudioChunk> chunks = commitTrack(chunkStore, meeting, track, sequence);
            ofSource.insert(ofSource.end(), chunks.begin(), chunks.end());
        }
        if (ofSource.empty()) continue;
        for (const AudioChunk& chunk : ofSource) jobs.registerChunk(chunk);
        // Windows are planned per source, only from that source's chunks.
        const auto planned = WindowPlanner::plan(ofSource, WorkScheduler::windowSeconds, true);
        windows.insert(windows.end(), planned.begin(), planned.end());
        all.insert(all.end(), ofSource.begin(), ofSource.end());
    }
    // Every source's chunks are queued in one call, after all of them are registered.
    if (queue) WorkScheduler::enqueue(all, jobs, true);
    return windows;
}

std::vector<std::string> SpeechWorkerFolder::commandLine() const {
    return {testProgram("Vocatrix").string(), "--protocol", "1", "--root", root.string(), "--models", models.string()};
}

ChildProcess SpeechWorkerFolder::start(const std::filesystem::path& output, ChildProcess::Input input,
                                       const ChildProcess::Environment& extra, std::vector<std::string> arguments) const {
    // The catalog override and trace path come first; `extra` can replace them or add more
    // variables. Empty `arguments` means the standard command line.
    ChildProcess::Environment environment{{ModelCatalog::overrideVariable, catalog.string()},
                                          {"NEMO_STANDIN_TRACE", trace.string()}};
    for (const auto& [name, value] : extra) environment[name] = value;
    return ChildProcess(arguments.empty() ? commandLine() : arguments, environment, output, input);
}

WorkerRun SpeechWorkerFolder::run(const ChildProcess::Environment& extra) const {
    // The output folder disappears when run returns, so the output is read into lines before that.
    const TempDirectory outputFolder;
    const std::filesystem::path output = outputFolder / "output";
    // As the app starts it: the input is a pipe whose writing end is closed right away.
    ChildProcess worker = start(output, ChildProcess::Input::pipe, extra);
    worker.closeInput();
    // A process ended by SIGKILL (9) gives status 137; a normal exit with code 3 gives 3.
    const int status = exitStatus(worker.wait());
    return {status, statusLines(output)};
}

SpeechResult SpeechWorkerFolder::resultOf(const TranscriptionWindow& window) const {
    // Results are keyed by window id; a missing one throws with that id instead of returning an
    // empty result.
    const auto stored = jobs.result(window.id());
    if (!stored) throw std::runtime_error("no result for " + window.id());
    return fromJsonText<SpeechResult>(*stored);
}

std::vector<Json> SpeechWorkerFolder::traced(std::string_view event) const {
    std::vector<Json> events;
    // Without a trace file there are no events. Each line is parsed as JSON, and a malformed line
    // throws.
    std::istringstream lines(std::filesystem::exists(trace) ? fileContent(trace) : std::string());
    for (std::string line; std::getline(lines, line);) {
        Json entry = Json::parse(line);
        if (entry.at("event") == event) events.push_back(std::move(entry));
    }
    return events;
}

// The base class is built before the members, so the catalog and trace paths exist when these
// variables are set.
EngineFolder::EngineFolder(const StandinModels& standins)
    : SpeechWorkerFolder(standins),
      catalogSetting(ModelCatalog::overrideVariable, catalog.string()),
      traceSetting("NEMO_STANDIN_TRACE", trace.string()) {}

std::vector<std::string> statusLines(const std::filesystem::path& output) {
    std::vector<std::string> lines;
    std::istringstream text(std::filesystem::exists(output) ? fileContent(output) : std::string());
    for (std::string line; std::getline(text, line);) {
        if (line.empty()) continue;
        // Parsing without exceptions turns malformed JSON into a discarded value that fails
        // is_object, so it is reported as "<not a status line> " plus the line.
        const Json json = Json::parse(line, nullptr, false);
        const bool statusLine = json.is_object() && json.contains("version") && json["version"].is_number_integer() &&
                                json["version"] == 1 && json.contains("state") && json["state"].is_string() &&
                                (!json.contains("message") || json["message"].is_string());
        if (!statusLine) {
            lines.push_back("<not a status line> " + line);
        } else {
            // {"version":1,"state":"done","message":"ok"} gives "done: ok"; without a message it
            // is just "done".
            lines.push_back(json["state"].get<std::string>() +
                            (json.contains("message") ? ": " + json["message"].get<std::string>() : ""));
        }
    }
    return lines;
}

int exitStatus(int waitStatus) {
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

std::vector<float> tone(double seconds) {
    // 16 kHz, 0.1 amplitude; the frame count is rounded, so 1.5 s gives 24000 samples.
    return sineFrames(16000, 440, 0.1, static_cast<std::size_t>(std::llround(seconds * 16000)));
}

}  // namespace varnelo::test
