/*
 * Checks the quit policy as a table. For each recorder state, QuitDecision::reply says whether the
 * app quits now, waits (later) or refuses (cancel). QuitDecision::finishing names the work to wind
 * up before a delayed quit. Each row starts from the same idle state, so rows differ only in the
 * flags they set, and both functions are checked on that one state. A second test pins that a
 * missing view model yields an empty, default-built state, which the first row expects to quit at
 * once.
 */
#include "VarneloApp/viewmodel/shell/QuitDecision.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnelo {
namespace {

using Finishing = QuitDecision::Finishing;

// In these rows, isBusy without a stop in progress cancels the quit with no finishing. A stop in
// progress also cancels but still names stop. Starting waits to cancel the start, and a capture or
// preview waits to stop.
TEST(QuitDecision, EachStateOfTheRecorderHasItsReply) {
    struct Row {
        std::string name;
        QuitState state;
        QuitReply reply;
        Finishing finishing;
    };
    // The base for every row but the first; hasModel is set here so only the first row covers the
    // empty state.
    const QuitState idle{.hasModel = true};
    // Copies idle, lets the row's lambda set flags on the copy, and returns it; being generic, it
    // accepts each row's own lambda type.
    const auto with = [&](auto change) {
        QuitState state = idle;
        change(state);
        return state;
    };
    // Where isBusy is combined with writingLibrary or unsavedDetails, the reply is cancel: busy
    // outranks the states that alone only delay the quit.
    const std::vector<Row> rows{
        {"no view model yet", QuitState{}, QuitReply::now, Finishing::none},
        // A running worker is not part of the state: the app quits and shuts it down.
        {"idle", idle, QuitReply::now, Finishing::none},
        {"starting", with([](QuitState& s) { s.isBusy = s.isStarting = true; }), QuitReply::later, Finishing::cancelStart},
        {"starting with the preview on",
         with([](QuitState& s) { s.isBusy = s.isStarting = s.previewActive = true; }), QuitReply::later,
         Finishing::cancelStart},
        {"recording", with([](QuitState& s) { s.isRecording = s.hasCapture = true; }), QuitReply::later, Finishing::stop},
        {"capture kept after a failed stop", with([](QuitState& s) { s.hasCapture = true; }), QuitReply::later,
         Finishing::stop},
        {"preview only", with([](QuitState& s) { s.previewActive = true; }), QuitReply::later, Finishing::stop},
        {"stopping", with([](QuitState& s) { s.isBusy = s.isStopping = s.isRecording = s.hasCapture = true; }),
         QuitReply::cancel, Finishing::stop},
        // Another operation cleared the shared busy flag while the stop still runs.
        {"stopping, busy flag cleared", with([](QuitState& s) { s.isStopping = s.isRecording = true; }),
         QuitReply::cancel, Finishing::stop},
        {"busy recovering", with([](QuitState& s) { s.isBusy = true; }), QuitReply::cancel, Finishing::none},
        {"busy with unsaved details", with([](QuitState& s) { s.isBusy = s.unsavedDetails = true; }),
         QuitReply::cancel, Finishing::none},
        {"unsaved details", with([](QuitState& s) { s.unsavedDetails = true; }), QuitReply::later, Finishing::none},
        {"library changes not yet in the file", with([](QuitState& s) { s.writingLibrary = true; }), QuitReply::later,
         Finishing::none},
        {"busy recovering while the library is written", with([](QuitState& s) { s.isBusy = s.writingLibrary = true; }),
         QuitReply::cancel, Finishing::none},
        {"unsaved details while recording",
         with([](QuitState& s) { s.unsavedDetails = s.isRecording = s.hasCapture = true; }), QuitReply::later,
         Finishing::stop},
    };
    for (const Row& row : rows) {
        // Tags any failing expectation with the row's name, so one loop reports which state broke.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(QuitDecision::reply(row.state), row.reply);
        EXPECT_EQ(QuitDecision::finishing(row.state), row.finishing);
    }
}

TEST(QuitDecision, WithoutAViewModelTheStateIsEmpty) {
    EXPECT_EQ(QuitState::of(nullptr), QuitState{});
}

}  // namespace
}  // namespace varnelo
