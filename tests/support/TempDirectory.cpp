/*
 * Creates a uniquely named folder under the system temporary folder and removes it with all its
 * content when destroyed.
 */
#include "support/TempDirectory.hpp"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace varnelo::test {

TempDirectory::TempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varnelo-test-XXXXXX").string();
    // mkdtemp fills in the six X in place and creates the folder.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    path_ = pattern;
}

TempDirectory::~TempDirectory() {
    // Errors are swallowed so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace varnelo::test
