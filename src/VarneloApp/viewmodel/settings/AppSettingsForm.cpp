/*
 * Reads and writes the appearance and the next start's data folder straight into the user
 * preferences; the running root is fixed at construction. Choosing a folder goes through the
 * `FolderChooser` asynchronously. Its answer reaches `chosen` only through `self_`, and `chosen`
 * checks the folder with `DataDirectoryPreference::select` before rewriting the stored path.
 * `storageChangePending` compares the next and running folders after resolving both.
 */
#include "VarneloApp/viewmodel/settings/AppSettingsForm.hpp"

#include "MeetingCore/DataDirectoryPreference.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"
#include "VarneloApp/viewmodel/shell/AppearanceChoice.hpp"

#include <utility>

namespace varnelo {

AppSettingsForm::AppSettingsForm(UserPreferences& preferences, FolderChooser& chooser, std::filesystem::path runningRoot)
    : preferences_(preferences), chooser_(chooser), runningRoot_(std::move(runningRoot)) {}

std::string AppSettingsForm::appearance() const {
    return preferences_.string(AppearanceChoice::key).value_or(AppearanceChoice::system);
}

void AppSettingsForm::setAppearance(std::string_view value) {
    preferences_.setString(AppearanceChoice::key, std::string(value));
}

std::string AppSettingsForm::dataDirectory() const {
    return preferences_.string(DataDirectoryPreference::key).value_or("");
}

std::filesystem::path AppSettingsForm::nextDataDirectory() const {
    const std::string stored = dataDirectory();
    // An empty stored path stands for the default root, so "" never reaches
    // `std::filesystem::path`.
    return stored.empty() ? DataDirectoryPreference::defaultRoot() : std::filesystem::path(stored);
}

bool AppSettingsForm::storageChangePending() const {
    // Resolving both sides means two spellings of the same folder count as no change.
    return DataDirectoryPreference::resolved(nextDataDirectory()) != DataDirectoryPreference::resolved(runningRoot_);
}

void AppSettingsForm::chooseDataDirectory(std::function<void()> changed) {
    const FolderChooser::Request request{
        .title = "Speicherordner wählen",
        .confirmButton = "Ordner wählen",
        .message = "Wähle einen leeren Ordner für neue Meetings oder einen vorhandenen Tessivo-Datenordner. Der "
                   "Wechsel gilt ab dem nächsten App-Start.",
        .startFolder = nextDataDirectory(),
    };
    // The callback holds a weak pointer to `self_`, which dies with the form. After destruction
    // `lock` fails and `chosen` never runs on a dangling `this`. A cancelled chooser gives no
    // folder, so nothing changes and any earlier error stays.
    chooser_.chooseFolder(request, [self = std::weak_ptr(self_), changed = std::move(changed)](
                                       std::optional<std::filesystem::path> folder) {
        const auto form = self.lock();
        if (!form || !folder) return;
        (*form)->chosen(*folder);
        if (changed) changed();
    });
}

void AppSettingsForm::chosen(const std::filesystem::path& folder) {
    // When `select` throws, its description is kept and the stored preference is not rewritten by
    // this method.
    try {
        DataDirectoryPreference::select(folder, preferences_);
    } catch (...) {
        storageError_ = describeError(std::current_exception());
        return;
    }
    // The key is rewritten from the root that `select` recorded, or "" when there is none. The
    // error is cleared only on this successful path.
    const std::optional<std::filesystem::path> stored = DataDirectoryPreference::selectedRoot(preferences_);
    preferences_.setString(DataDirectoryPreference::key, stored ? stored->string() : "");
    storageError_.reset();
}

void AppSettingsForm::discardFolderChange() {
    // This writes the running root's path rather than "", so `nextDataDirectory` names the running
    // folder and no change is pending.
    preferences_.setString(DataDirectoryPreference::key, runningRoot_.string());
}

}  // namespace varnelo
