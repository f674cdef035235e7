#pragma once

#include <filesystem>

namespace varnelo {

// The user's folder for application data: $XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share ($HOME, or the account's home folder when HOME is unset or empty). The data
// folder and the models folder of Varnelo lie in its "Varnelo" folder. Touches no file.
std::filesystem::path userDataHome();

}  // namespace varnelo
