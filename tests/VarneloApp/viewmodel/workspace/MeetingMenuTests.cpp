/*
 * Checks the menu built from the recorder state. MeetingMenu::entries turns a State into entries
 * with titles, enabled flags, separators and actions, and MeetingMenu::symbol picks the status
 * symbol. The helper flattens the entries into strings, so a whole menu compares as one vector per
 * row. The table runs through idle, starting, recording, paused and stopping, including a stop
 * whose busy flag was cleared. A second test checks the action bound to each position.
 */
#include "VarneloApp/viewmodel/workspace/MeetingMenu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnelo {
namespace {

// The entries as one line each: "---" for the separator, "(aus)" after a disabled entry.
std::vector<std::string> shown(const MeetingMenu::State& state) {
    std::vector<std::string> lines;
    for (const MeetingMenu::Entry& entry : MeetingMenu::entries(state)) {
        // A separator prints only "---" whatever its title; a disabled entry gets "(aus)" right
        // after its title, so a disabled "Pause" becomes "Pause(aus)".
        lines.push_back(entry.separator ? "---" : entry.title + (entry.enabled ? "" : "(aus)"));
    }
    return lines;
}

// In every row the first entry is a disabled status line. Pause or resume and stop appear only
// while recording and are disabled whenever isStopping is set, with or without isBusy.
// Cancel-start appears while starting, and the symbol is record only while recording.
TEST(MeetingMenu, EntriesAndSymbolFollowTheRecorder) {
    struct Row {
        std::string name;
        MeetingMenu::State state;
        std::vector<std::string> entries;
        MeetingMenu::Symbol symbol;
    };
    using S = MeetingMenu::State;
    using Symbol = MeetingMenu::Symbol;
    const std::vector<Row> rows{
        {"idle", S{}, {"Bereit(aus)", "Fenster öffnen", "---", "Beenden"}, Symbol::waveform},
        {"being prepared", S{.isStarting = true, .isBusy = true},
         {"Bereit(aus)", "Fenster öffnen", "Aufnahmestart abbrechen", "---", "Beenden"}, Symbol::waveform},
        {"recording", S{.isRecording = true},
         {"Aufnahme läuft(aus)", "Fenster öffnen", "Pause", "Aufnahme beenden", "---", "Beenden"}, Symbol::record},
        {"paused", S{.isRecording = true, .isPaused = true},
         {"Aufnahme pausiert(aus)", "Fenster öffnen", "Fortsetzen", "Aufnahme beenden", "---", "Beenden"},
         Symbol::record},
        {"stop being finished", S{.isRecording = true, .isBusy = true, .isStopping = true},
         {"Aufnahme läuft(aus)", "Fenster öffnen", "Pause(aus)", "Aufnahme beenden(aus)", "---", "Beenden"},
         Symbol::record},
        {"stop running, busy flag cleared", S{.isRecording = true, .isPaused = true, .isStopping = true},
         {"Aufnahme pausiert(aus)", "Fenster öffnen", "Fortsetzen(aus)", "Aufnahme beenden(aus)", "---", "Beenden"},
         Symbol::record},
        {"busy with something else", S{.isBusy = true}, {"Bereit(aus)", "Fenster öffnen", "---", "Beenden"},
         Symbol::waveform},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(shown(row.state), row.entries);
        EXPECT_EQ(MeetingMenu::symbol(row.state), row.symbol);
    }
}

TEST(MeetingMenu, EachCommandCarriesItsAction) {
    using Action = MeetingMenu::Action;
    std::vector<Action> actions;
    // Recording and starting at once, so both cancel-start and the pause and stop commands appear;
    // the status line and the separator carry Action::none, giving seven actions in this order.
    for (const auto& entry : MeetingMenu::entries({.isRecording = true, .isStarting = true})) actions.push_back(entry.action);
    EXPECT_EQ(actions, (std::vector<Action>{Action::none, Action::openWindow, Action::cancelStart, Action::togglePause,
                                            Action::stop, Action::none, Action::quit}));
}

}  // namespace
}  // namespace varnelo
