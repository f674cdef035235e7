/*
 * Finds the user's data folder without touching any file: an absolute XDG_DATA_HOME wins,
 * otherwise .local/share under the home folder, which homeFolder takes from HOME before asking the
 * account database.
 */
#include "MeetingCore/UserDataHome.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace varnelo {
namespace {

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    const passwd* account = ::getpwuid(::getuid());
    // With no usable HOME and no account entry, the result is the root folder.
    return account != nullptr && account->pw_dir != nullptr ? std::filesystem::path(account->pw_dir)
                                                            : std::filesystem::path("/");
}

}  // namespace

std::filesystem::path userDataHome() {
    // A relative value is ignored, as the XDG base-directory rules demand.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && std::filesystem::path(data).is_absolute()) {
        return data;
    }
    return homeFolder() / ".local" / "share";
}

}  // namespace varnelo
