#pragma once

#include "VarneloApp/support/Executor.hpp"
#include "VarneloApp/viewmodel/ports/Clipboard.hpp"
#include "VarneloApp/viewmodel/ports/MeetingQuestions.hpp"
#include "VarneloApp/viewmodel/results/TranscriptAppearance.hpp"

namespace varnelo {

// What a meeting's view needs besides the view model, handed down by the window that shows it:
// the main thread, the confirmations, the clipboard and how transcripts look.
struct MeetingViewServices {
    Executor& main;
    MeetingQuestions& questions;
    Clipboard& clipboard;
    TranscriptAppearance& transcriptDisplay;
};

}  // namespace varnelo
