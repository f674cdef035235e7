#pragma once

#include "VarneloApp/viewmodel/RecorderViewModel.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace varnelo {

// Reaches the view model's private session-event operations, which otherwise only a running
// recording calls, so their own rules can be shown without a capture.
class RecorderViewModelProbe {
public:
    static void setActiveSession(RecorderViewModel& model, std::optional<Uuid> id) { model.activeSessionID_ = id; }
    static void event(RecorderViewModel& model, std::string_view kind, const std::optional<std::string>& detail) {
        model.event(kind, detail);
    }
    static void logEvent(RecorderViewModel& model, std::string_view kind, const std::optional<std::string>& detail) {
        model.logEvent(kind, detail);
    }
    static void recordState(RecorderViewModel& model, std::string_view state) { model.recordState(state); }
    // The library's writer holds nothing more: every write and log append handed to it ended,
    // failed or not.
    static bool writerIdle(const RecorderViewModel& model) {
        return !model.libraryWriter_ || !model.libraryWriter_->holdsWork();
    }
};

}  // namespace varnelo
