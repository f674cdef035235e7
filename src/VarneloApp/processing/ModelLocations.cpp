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

std::optional<std::filesystem::path> programFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return program.parent_path();
}

std::optional<std::filesystem::path> bundledManifest() {
    const std::optional<std::filesystem::path> folder = programFolder();
    if (!folder) return std::nullopt;
    std::error_code error;
    std::filesystem::path manifest = *folder / manifestFileName;
    if (!std::filesystem::is_regular_file(manifest, error)) return std::nullopt;
    return manifest;
}

}  // namespace varnelo::ModelLocations
