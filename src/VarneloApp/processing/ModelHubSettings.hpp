#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace varnelo {

// Where models are downloaded from and how long a transfer may take. The app uses the model
// hub with the system's certificate authorities; tests point the host at a loopback server
// whose certificate they made themselves, and shorten the stall time-out.
struct ModelHubSettings {
    // Names the model-hub host (a single host name, compared exactly with the catalog's
    // addresses); unset or empty means `defaultHost`.
    static constexpr const char* hostVariable = "VARNELO_MODEL_HUB_HOST";
    // Names a PEM file of certificate authorities trusted instead of the system's; unset or
    // empty means the system's. Certificates are checked either way.
    static constexpr const char* certificateAuthoritiesVariable = "VARNELO_MODEL_CA_FILE";
    // Seconds without any received byte after which a transfer is given up (a whole number
    // of at least 1); unset or empty means 60.
    static constexpr const char* stallSecondsVariable = "VARNELO_MODEL_STALL_SECONDS";
    static constexpr const char* defaultHost = "huggingface.co";

    std::string host = defaultHost;
    std::optional<std::filesystem::path> certificateAuthorities;
    // Also the time allowed for setting up the connection.
    std::chrono::seconds stallTimeout{60};
    std::chrono::seconds transferTimeout{86400};

    // The settings of this process: defaults, overridden by the variables above. A stall value
    // that is no whole number of at least 1 keeps the default.
    static ModelHubSettings fromEnvironment();
};

}  // namespace varnelo
