#pragma once

#include <string>
#include <vector>

namespace varnelo {

class RecorderViewModel;

// The menu of the app's tray icon: one line saying what the recorder does, and the controls
// that work while the main window is hidden or closed. Its entries follow the recorder's state
// alone; the tray only draws them and carries the chosen action out.
class MeetingMenu {
public:
    enum class Action { none, openWindow, cancelStart, togglePause, stop, quit };
    // The tray's symbol: a recording shows the record symbol, paused or not.
    enum class Symbol { waveform, record };

    struct Entry {
        std::string title;
        Action action = Action::none;
        bool enabled = true;
        bool separator = false;

        bool operator==(const Entry&) const = default;
    };

    struct State {
        bool isRecording = false;
        bool isPaused = false;
        bool isStarting = false;
        bool isBusy = false;
        bool isStopping = false;

        static State of(const RecorderViewModel& model);
    };

    static std::vector<Entry> entries(const State& state);
    static Symbol symbol(const State& state);
    // The status line: "Bereit", "Aufnahme läuft" or "Aufnahme pausiert".
    static std::string statusLine(const State& state);
};

}  // namespace varnelo
