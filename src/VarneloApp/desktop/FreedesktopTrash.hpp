#pragma once

#include "MeetingCore/FileSystem.hpp"
#include "VarneloApp/viewmodel/ports/DesktopTrash.hpp"

#include <filesystem>

namespace varnelo {

// The user's home trash, laid out the way every Linux file manager reads it, so the files
// show up there and can be restored from there:
//
//     $XDG_DATA_HOME/Trash/files/<name>               the item, moved there by one rename
//     $XDG_DATA_HOME/Trash/info/<name>.trashinfo      "[Trash Info]", Path=, DeletionDate=
//
// The two folders are made (0700) when missing. The info file comes first and is created
// exclusively, so two programs trashing at once never claim the same name; a name already
// taken in either folder gets a number ("<name>.2", "<name>.3", …). Only then is the item
// renamed into "files"; when that fails the info file is removed again. An item on another
// file system than the home trash is refused with a German error before anything is written:
// nothing is copied and no trash of another drive is used. A move counts only when the item
// is in "files" afterwards and gone from its old place.
class FreedesktopTrash final : public DesktopTrash {
public:
    // The trash of the user's data folder ($XDG_DATA_HOME, else ~/.local/share).
    FreedesktopTrash();
    // The trash whose "files" and "info" lie in `folder`.
    explicit FreedesktopTrash(std::filesystem::path folder, FileSystem& files = FileSystem::real());

    std::filesystem::path moveToTrash(const std::filesystem::path& item) override;
    // Moves the item back without replacing anything at `original`, then removes its info
    // file (a leftover info file names nothing and is harmless, so failing to remove it is
    // not reported).
    void restore(const std::filesystem::path& location, const std::filesystem::path& original) override;

    const std::filesystem::path& folder() const { return folder_; }

private:
    // The info file's content for `item` (an absolute path) trashed now.
    static std::string trashInfo(const std::filesystem::path& item);
    // Moves `item` to files/<name>, with its info file; false when `name` is taken.
    bool tryMove(const std::filesystem::path& item, const std::string& name);

    std::filesystem::path folder_;
    FileSystem& files_;
};

}  // namespace varnelo
