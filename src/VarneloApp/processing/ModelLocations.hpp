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

// The folder of the running program, where the app's workers and its catalog lie; no value
// when the system does not tell it.
std::optional<std::filesystem::path> programFolder();

// The catalog file "model-manifest.json" shipped beside the running program; no value when it
// is not there.
std::optional<std::filesystem::path> bundledManifest();

}  // namespace varnelo::ModelLocations
