#pragma once

#include "VarneloApp/processing/InstallableModel.hpp"
#include "VarneloApp/processing/ModelInstallProgress.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace varnelo {

// What the set-up sheet and the banner show of the local models: the published fields of the
// set-up controller and the values derived from them on every read.
struct ModelSetupState {
    // The set-up sheet is shown; written by the application, the banner and the sheet.
    bool isPresented = false;
    // The models to install, in installation order; empty when the catalog failed.
    std::vector<InstallableModel> models;
    // Ids of the models known to be in place.
    std::set<std::string> completed;
    // The last progress event of the running installation.
    std::optional<ModelInstallProgress> current;
    bool isRunning = false;
    // The message of the last failure.
    std::optional<std::string> error;
    // The last run ended because it was paused.
    bool paused = false;

    // Models are loaded and every one is in place.
    bool ready() const;
    // The sum of the models' sizes.
    std::int64_t totalBytes() const;
    // Whole files of the models in place, plus the reported bytes of the model being worked on.
    std::int64_t receivedBytes() const;

    bool operator==(const ModelSetupState&) const = default;
};

}  // namespace varnelo
