#pragma once

#include <filesystem>
#include <string_view>

namespace varnelo::test {

// A file of the project's source tree that tests read as it is checked in (golden outputs, the
// shipped model catalog), named relative to the project's top folder.
std::filesystem::path sourceTreeFile(std::string_view relativePath);

}  // namespace varnelo::test
