#pragma once

#include <cstdint>
#include <string>

namespace varnelo {

class RecorderViewModel;

// The live panel of the meeting being recorded, as the recorder's state decides it: the state
// line with the saved chunks, the meters of both tracks, the preparing row with its cancel
// button, and the control row (pause, mute, stop; or the retry of a stop that failed). It
// keeps nothing of its own; every action goes to the view model.
class RecordingControls {
public:
    enum class Icon { mic, micSlash, speaker, play, pause, stop };
    // What the control row offers before its progress indicator.
    enum class Row { nothing, retryStop, recording };

    struct State {
        bool isRecording = false;
        bool isPaused = false;
        bool isMuted = false;
        bool isBusy = false;
        bool isStarting = false;
        // A capture is held: a recording runs, or a failed stop kept it for a retry.
        bool hasCapture = false;
        bool microphoneEnabled = true;
        bool meetingEnabled = true;
        std::string status;
        double microphoneLevel = 0;
        double meetingLevel = 0;
        double microphoneSavedUntil = 0;
        double meetingSavedUntil = 0;
        // The chunks saved for the meeting, as its library entry counts them.
        std::int64_t chunkCount = 0;

        // The recorder's state now, the sources as currently chosen.
        static State of(const RecorderViewModel& model, std::int64_t chunkCount);
    };

    struct Meter {
        std::string title;
        Icon icon = Icon::mic;
        double level = 0;
        double saved = 0;
        bool muted = false;
        // The track is not recorded: "Aus" and an empty bar.
        bool off = false;

        bool operator==(const Meter&) const = default;
    };

    struct Button {
        std::string title;
        Icon icon = Icon::pause;
        bool enabled = true;

        bool operator==(const Button&) const = default;
    };

    // "Aufnahme pausiert", "Aufnahme läuft" or "Aufnahme vorbereiten".
    static std::string title(const State& state);
    // The state dot is grey while paused, red otherwise.
    static bool dotIsGrey(const State& state) { return state.isPaused; }
    // "<n> Abschnitte gesichert", the same words for every count.
    static std::string chunkText(const State& state);
    static Meter microphoneMeter(const State& state);
    static Meter meetingMeter(const State& state);
    // The preparing row, with the status line and "Aufnahmestart abbrechen", while a start runs;
    // it stays usable while the recorder is busy.
    static bool showsPreparing(const State& state) { return state.isStarting; }
    static Row row(const State& state);
    // The whole control row is disabled while busy, and then shows a progress indicator.
    static bool rowEnabled(const State& state) { return !state.isBusy; }
    static Button pauseButton(const State& state);
    static Button muteButton(const State& state);
    static Button stopButton() { return {"Beenden", Icon::stop, true}; }
    static constexpr const char* retryTitle = "Sicherung erneut abschließen";
    static constexpr const char* cancelStartTitle = "Aufnahmestart abbrechen";
};

}  // namespace varnelo
