#include "VarneloApp/processing/ModelLocations.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace varnelo::ModelLocations {
namespace {

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    const passwd* account = ::getpwuid(::getuid());
    return account != nullptr && account->pw_dir != nullptr ? std::filesystem::path(account->pw_dir) : std::filesystem::path("/");
}

}  // namespace

std::filesystem::path dataHome() {
    // Relative values are to be ignored (XDG Base Directory Specification).
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && std::filesystem::path(data).is_absolute()) {
        return data;
    }
    return homeFolder() / ".local" / "share";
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
