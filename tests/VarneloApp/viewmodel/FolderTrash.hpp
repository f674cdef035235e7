#pragma once

#include "VarneloApp/viewmodel/DesktopTrash.hpp"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace varnelo::test {

// A trash that moves items into a folder of the test, or fails while `failing` is set.
class FolderTrash final : public DesktopTrash {
public:
    explicit FolderTrash(std::filesystem::path folder) : folder_(std::move(folder)) {}

    std::filesystem::path moveToTrash(const std::filesystem::path& item) override {
        if (failing) throw std::system_error(std::make_error_code(std::errc::io_error), "trash");
        std::filesystem::create_directories(folder_);
        const auto target = folder_ / item.filename();
        std::filesystem::rename(item, target);
        return target;
    }

    const std::filesystem::path& folder() const { return folder_; }
    bool failing = false;

private:
    std::filesystem::path folder_;
};

}  // namespace varnelo::test
