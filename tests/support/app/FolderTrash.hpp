#pragma once

#include "VarneloApp/desktop/FreedesktopTrash.hpp"
#include "VarneloApp/viewmodel/ports/DesktopTrash.hpp"

#include <filesystem>
#include <system_error>

namespace varnelo::test {

// The real freedesktop.org trash in the test's own folder, or a trash that fails while
// `failing` is set (the item stays where it is).
class FolderTrash final : public DesktopTrash {
public:
    explicit FolderTrash(std::filesystem::path folder) : trash_(std::move(folder)) {}

    std::filesystem::path moveToTrash(const std::filesystem::path& item) override {
        if (failing) throw std::system_error(std::make_error_code(std::errc::io_error), "trash");
        return trash_.moveToTrash(item);
    }
    void restore(const std::filesystem::path& location, const std::filesystem::path& original) override {
        trash_.restore(location, original);
    }

    // The trash folder, holding "files" and "info".
    const std::filesystem::path& folder() const { return trash_.folder(); }
    bool failing = false;

private:
    FreedesktopTrash trash_;
};

}  // namespace varnelo::test
