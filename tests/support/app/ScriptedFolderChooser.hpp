#pragma once

#include "VarneloApp/viewmodel/ports/FolderChooser.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace varnelo::test {

// Answers the folder chooser from the test's script at once (no value: the user cancelled) and
// keeps every request.
class ScriptedFolderChooser final : public FolderChooser {
public:
    void chooseFolder(const Request& request, std::function<void(std::optional<std::filesystem::path>)> answer) override {
        requests.push_back(request);
        answer(chosenFolder);
    }

    std::optional<std::filesystem::path> chosenFolder;
    std::vector<Request> requests;
};

}  // namespace varnelo::test
