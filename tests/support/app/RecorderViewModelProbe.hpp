#pragma once

#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace varnelo {

// Reaches the recording session's private session-event operations, which otherwise only a
// running recording calls, so their own rules can be shown without a capture, and the state of
// the recorder's library writer.
class RecorderViewModelProbe {
public:
    static void setActiveSession(RecorderViewModel& model, std::optional<Uuid> id) {
        model.recording().activeSessionID_ = id;
    }
    static void event(RecorderViewModel& model, std::string_view kind, const std::optional<std::string>& detail) {
        model.recording().event(kind, detail);
    }
    static void logEvent(RecorderViewModel& model, std::string_view kind, const std::optional<std::string>& detail) {
        model.recording().logEvent(kind, detail);
    }
    static void recordState(RecorderViewModel& model, std::string_view state) { model.recording().recordState(state); }
    // The library's writer holds nothing more: every write and log append handed to it ended,
    // failed or not.
    static bool writerIdle(const RecorderViewModel& model) {
        const LibraryWriter* writer = model.context_.libraryWriter();
        return !writer || !writer->holdsWork();
    }
};

}  // namespace varnelo
