#pragma once

#include "VarneloApp/viewmodel/ports/MeetingConfirmation.hpp"

#include <functional>

namespace varnelo {

// The confirmations a meeting's pane asks for. The answer arrives later, on the main thread,
// exactly once; the app answers with window-modal dialogs, tests answer directly.
class MeetingQuestions {
public:
    virtual ~MeetingQuestions() = default;

    // `answer` with true only when the user chose the confirmation's own button; every other
    // way of ending the question ("Abbrechen", Escape, closing) changes nothing.
    virtual void confirm(const MeetingConfirmation& question, std::function<void(bool confirmed)> answer) = 0;
};

}  // namespace varnelo
