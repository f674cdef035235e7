#pragma once

#include "VarneloApp/viewmodel/ports/MeetingQuestions.hpp"

#include <functional>
#include <optional>
#include <vector>

namespace varnelo::test {

// Answers a meeting pane's confirmations from the test's script at once, or keeps them for
// the test to answer later; notes every question asked.
class ScriptedMeetingQuestions final : public MeetingQuestions {
public:
    void confirm(const MeetingConfirmation& question, std::function<void(bool confirmed)> answer) override {
        asked.push_back(question);
        if (confirmed) answer(*confirmed);
        else pending.push_back(std::move(answer));
    }

    // Answers the oldest question still open; false when none is.
    bool answer(bool yes) {
        if (pending.empty()) return false;
        auto next = std::move(pending.front());
        pending.erase(pending.begin());
        next(yes);
        return true;
    }

    std::optional<bool> confirmed;
    std::vector<std::function<void(bool)>> pending;
    std::vector<MeetingConfirmation> asked;
};

}  // namespace varnelo::test
