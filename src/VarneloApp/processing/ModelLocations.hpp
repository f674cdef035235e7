#pragma once

#include <filesystem>
#include <optional>

// Where the app keeps and finds what model installation needs.
namespace varnelo::ModelLocations {

inline constexpr const char* manifestFileName = "model-manifest.json";

// The user's data folder (the core's userDataHome): $XDG_DATA_HOME when it is an absolute path, else ~/.local/share
// ($HOME, or the account's home folder when HOME is unset).
std::filesystem::path dataHome();

// The models folder: dataHome() + "Varnelo/Models". The workers get it as their models folder.
std::filesystem::path modelsDirectory();

// The folder where the app's workers and its catalog lie, found from the running program's own
// folder; no value when the system does not tell where the program is.
std::optional<std::filesystem::path> programFolder();

// The folder of the workers and the catalog for a program in `executableFolder`: the
// installation's private folder (`helperFolderFromProgram` relative to it) when there is one,
// else the program's own folder, where a build folder keeps them beside the app.
std::filesystem::path helperFolderOf(const std::filesystem::path& executableFolder);

// Where an installation puts the workers and the catalog, relative to the app's own folder.
extern const std::filesystem::path helperFolderFromProgram;

// The catalog file "model-manifest.json" shipped with the running program (in programFolder());
// no value when it is not there.
std::optional<std::filesystem::path> bundledManifest();

}  // namespace varnelo::ModelLocations
