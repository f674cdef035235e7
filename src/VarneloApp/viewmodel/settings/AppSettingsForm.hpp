#pragma once

#include "MeetingCore/UserPreferences.hpp"
#include "VarneloApp/viewmodel/ports/FolderChooser.hpp"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace varnelo {

// The general settings: the appearance and the data folder for the next start, both user
// preferences, and the message of the last failed choice of a folder. The running folder never
// changes here: a chosen folder is used from the next start of the app.
class AppSettingsForm {
public:
    struct AppearanceOption {
        std::string_view label;
        std::string_view value;
    };
    static constexpr std::array<AppearanceOption, 3> appearanceOptions{
        AppearanceOption{"Wie System", "system"}, AppearanceOption{"Hell", "light"},
        AppearanceOption{"Dunkel", "dark"}};
    static constexpr const char* pendingPrefix = "Nach dem nächsten App-Start: ";

    // `runningRoot` is the folder the view model runs on.
    AppSettingsForm(UserPreferences& preferences, FolderChooser& chooser, std::filesystem::path runningRoot);
    AppSettingsForm(const AppSettingsForm&) = delete;
    AppSettingsForm& operator=(const AppSettingsForm&) = delete;

    // The stored appearance ("system" when none is stored); choosing one stores it at once.
    std::string appearance() const;
    void setAppearance(std::string_view value);

    // The path stored for the next start ("" for the default folder).
    std::string dataDirectory() const;
    // The folder of the next start: the default folder when the path is empty, else that path.
    std::filesystem::path nextDataDirectory() const;
    // The next start would use another folder than the running one (both standardised and with
    // their symbolic links resolved).
    bool storageChangePending() const;
    const std::filesystem::path& runningRoot() const { return runningRoot_; }
    const std::optional<std::string>& storageError() const { return storageError_; }

    // Asks for a folder, opening in the next start's folder; a chosen folder is checked and
    // stored as the core's data-folder preference does, and a refused one leaves the earlier
    // choice and shows why. Cancelling changes nothing, an earlier error stays. `changed` runs
    // once the answer has been taken in (not when the form is gone by then).
    void chooseDataDirectory(std::function<void()> changed);
    // Stores the running folder's path as the choice for the next start; the error stays.
    void discardFolderChange();

private:
    void chosen(const std::filesystem::path& folder);

    UserPreferences& preferences_;
    FolderChooser& chooser_;
    std::filesystem::path runningRoot_;
    std::optional<std::string> storageError_;
    // Answers that arrive after the form is gone are dropped.
    std::shared_ptr<AppSettingsForm*> self_ = std::make_shared<AppSettingsForm*>(this);
};

}  // namespace varnelo
