#pragma once

#include "VarneloApp/processing/InstallableModel.hpp"
#include "VarneloApp/processing/ModelHubSettings.hpp"
#include "support/ScopedEnvironmentVariable.hpp"
#include "support/TempDirectory.hpp"
#include "support/modelhub/ModelHubServer.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo::test {

// Three small model files (a few hundred kilobytes of pseudo-random bytes) on a loopback model
// hub, with the core catalog that knows their sizes and digests (VARNELO_MODEL_CATALOG, set
// for the lifetime of the object) and a download manifest whose addresses point at the hub.
class SmallModelHub {
public:
    SmallModelHub();

    ModelHubServer& server() { return server_; }
    // The installed models in installation order, as the manifest names them.
    const std::vector<InstallableModel>& models() const { return models_; }
    const InstallableModel& model(std::string_view id) const;
    const Bytes& content(std::string_view id) const;
    // The model's path on the hub.
    std::string path(std::string_view id) const;
    const std::filesystem::path& manifest() const { return manifest_; }
    // The hub's host and certificate, and the given stall time-out.
    ModelHubSettings settings(std::chrono::seconds stallTimeout = std::chrono::seconds(20)) const;
    // A private folder of the test, removed with the object.
    const std::filesystem::path& folder() const { return folder_.path(); }

private:
    TempDirectory folder_;
    ModelHubServer server_;
    std::vector<InstallableModel> models_;
    std::map<std::string, Bytes, std::less<>> contents_;
    std::filesystem::path manifest_;
    std::unique_ptr<ScopedEnvironmentVariable> catalog_;
};

// The catalog file "model-manifest.json" of the source tree, as the app ships it.
std::filesystem::path shippedModelManifest();

// The first `count` bytes of `content`, as a partial download holds them.
Bytes firstBytes(const Bytes& content, std::size_t count);

}  // namespace varnelo::test
