#include "support/SourceTree.hpp"

namespace varnelo::test {

// The one place that names the checkout's folder: compiled alone, so every other object of the
// tests is the same in any clone and comes from the compiler cache.
std::filesystem::path sourceTreeFile(std::string_view relativePath) {
    return std::filesystem::path(VARNELO_PROJECT_SOURCE_DIR) / relativePath;
}

}  // namespace varnelo::test
