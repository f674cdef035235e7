#pragma once

#include "VarneloApp/viewmodel/ports/RecorderDialogs.hpp"

#include <optional>
#include <vector>

namespace varnelo::test {

// Answers the view model's questions from the test's script at once, and counts them. A
// question without a scripted answer is kept, so the test can answer it later.
class ScriptedDialogs final : public RecorderDialogs {
public:
    void askUnsavedDetails(std::function<void(UnsavedDetailsAnswer)> answer) override {
        ++unsavedDetailsQuestions;
        if (unsavedDetailsAnswer) answer(*unsavedDetailsAnswer);
        else pendingUnsavedDetails.push_back(std::move(answer));
    }
    void chooseExportPath(const std::string& suggestedName, bool plain,
                          std::function<void(std::optional<std::filesystem::path>)> answer) override {
        exportQuestions.push_back({suggestedName, plain});
        answer(exportPath);
    }

    std::optional<UnsavedDetailsAnswer> unsavedDetailsAnswer;
    std::vector<std::function<void(UnsavedDetailsAnswer)>> pendingUnsavedDetails;
    int unsavedDetailsQuestions = 0;

    struct ExportQuestion {
        std::string suggestedName;
        bool plain;
    };
    std::vector<ExportQuestion> exportQuestions;
    // The location the save dialog answers with; none: the user cancelled.
    std::optional<std::filesystem::path> exportPath;
};

}  // namespace varnelo::test
