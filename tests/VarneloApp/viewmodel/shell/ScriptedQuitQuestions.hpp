#pragma once

#include "VarneloApp/viewmodel/ports/QuitQuestions.hpp"

#include <functional>
#include <optional>
#include <vector>

namespace varnelo::test {

// Answers the question after a failed stop from the test's script at once, or keeps it for
// the test to answer later.
class ScriptedQuitQuestions final : public QuitQuestions {
public:
    void confirmQuitAfterAudioFailure(std::function<void(bool quit)> answer) override {
        ++asked;
        if (quitAnyway) answer(*quitAnyway);
        else pending.push_back(std::move(answer));
    }

    std::optional<bool> quitAnyway;
    std::vector<std::function<void(bool)>> pending;
    int asked = 0;
};

}  // namespace varnelo::test
