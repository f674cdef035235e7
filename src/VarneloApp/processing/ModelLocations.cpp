/*
 * Derives the folders that model installation uses, from the user's data home and from the running
 * program's location read through /proc/self/exe.
 */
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

// Set at build time by the VARNELO_HELPER_FOLDER_FROM_PROGRAM macro.
const std::filesystem::path helperFolderFromProgram = VARNELO_HELPER_FOLDER_FROM_PROGRAM;

std::optional<std::filesystem::path> programFolder() {
    std::error_code error;
    // The link names the executable itself, so its parent is the program's folder. A missing /proc
    // or an unreadable link gives no value.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return helperFolderOf(program.parent_path());
}

std::filesystem::path helperFolderOf(const std::filesystem::path& executableFolder) {
    // Normalised, so the workers' paths carry no "..": they are what a process list shows.
    const std::filesystem::path installed = (executableFolder / helperFolderFromProgram).lexically_normal();
    std::error_code error;
    // An error while checking counts as no such folder, so the program's own folder is used.
    if (std::filesystem::is_directory(installed, error)) return installed;
    return executableFolder;
}

std::optional<std::filesystem::path> bundledManifest() {
    const std::optional<std::filesystem::path> folder = programFolder();
    if (!folder) return std::nullopt;
    std::error_code error;
    std::filesystem::path manifest = *folder / manifestFileName;
    // A missing manifest, or a path that is no regular file, gives no value rather than an error.
    if (!std::filesystem::is_regular_file(manifest, error)) return std::nullopt;
    return manifest;
}

}  // namespace varnelo::ModelLocations
