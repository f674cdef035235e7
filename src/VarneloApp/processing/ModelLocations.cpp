#include "VarneloApp/processing/ModelLocations.hpp"

#include "MeetingCore/UserDataHome.hpp"

#include <system_error>

namespace varnelo::ModelLocations {

std::filesystem::path dataHome() {
    return userDataHome();
}

std::filesystem::path modelsDirectory() {
    return dataHome() / "Varnelo" / "Models";
}

std::optional<std::filesystem::path> bundledManifest() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    std::filesystem::path manifest = program.parent_path() / manifestFileName;
    if (!std::filesystem::is_regular_file(manifest, error)) return std::nullopt;
    return manifest;
}

}  // namespace varnelo::ModelLocations
