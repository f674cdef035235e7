#pragma once

#include "MeetingCore/SpeechConfiguration.hpp"
#include "MeetingCore/SpeechModel.hpp"
#include "MeetingCore/SpeechResult.hpp"
#include "MeetingCore/TranscriptionWindow.hpp"
#include "MeetingCore/Uuid.hpp"
#include "Vocatrix/LibraryHandles.hpp"
#include "Vocatrix/MeetingDiarization.hpp"
#include "Vocatrix/WordTimeline.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace varnelo {

// The speech worker's one engine, alive for the whole run: the diarization model, loaded once
// at creation, and the speech recogniser, loaded for the first window that is not silent and
// replaced only when a meeting uses the other recognition model. Used from one thread only.
//
// Failures are MeetingError values: the engine's own German sentences, the speech library's
// texts, or the core's messages (model catalog, chunk audio, speech configuration) unchanged.
class Engine {
public:
    // The most chunks a window may hold, and the most words a recognition may deliver.
    static constexpr std::size_t mostChunks = 120;
    static constexpr std::int64_t mostWords = 20'000;

    // Verifies the diarization model of the models folder against the catalog (size and
    // SHA-256) and loads it.
    Engine(const std::filesystem::path& root, const std::filesystem::path& models);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Makes the loaded recogniser the one of `configuration.model`: nothing happens when it is
    // loaded already; otherwise the current one is released, the model file verified and the
    // new one loaded. After a failure no recogniser is loaded.
    void prepare(const SpeechConfiguration& configuration);

    // The window's words on the recording's time line, grouped into segments. A window whose
    // audio is all digital silence gives an empty result without touching the recogniser.
    SpeechResult transcribe(const TranscriptionWindow& window);

    // Streaming diarization of the window's meeting up to `until` seconds (see MeetingDiarization).
    void diarize(const Uuid& session, double until);
    // Finishes the current meeting's diarization and stores it as finished.
    void finish();
    // Diarizes again every meeting whose stored speaker assignment is unfinished.
    void recoverUnfinished(const std::function<void(const std::string&)>& meetingFailed);
    // Drops the current meeting's diarization after a failed job.
    void resetDiarization();

private:
    SpeechResult recognize(const TranscriptionWindow& window, const SpeechConfiguration& configuration,
                           const std::vector<float>& samples, const WordTimeline& timeline);

    // Released in reverse order: the diarization streams, then the diarizer, then the recogniser.
    RecognizerHandle recognizer_;
    std::optional<SpeechModel> loadedModel_;
    DiarizerHandle diarModel_;
    const std::filesystem::path root_;
    const std::filesystem::path models_;
    MeetingDiarization diarization_;
};

}  // namespace varnelo
