#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

// Finding and following the helper programs of tests/support/programs.
namespace varnelo::test {

// The built helper program `name` (from VARNELO_TEST_BINARY_DIR, which ctest sets).
std::filesystem::path testProgram(std::string_view name);

// Waits until `file` contains `text` and returns the whole content; throws std::runtime_error
// with the content seen so far after `timeout`.
std::string waitForOutput(const std::filesystem::path& file, std::string_view text,
                          std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace varnelo::test
