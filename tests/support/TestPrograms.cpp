/*
 * Locates helper programs in the ctest build tree and polls files for expected output. testProgram
 * throws a runtime_error when the variable is unset or the program is not built. waitForOutput
 * rereads the whole file every 2 ms until the text appears or the deadline passes.
 */
#include "support/TestPrograms.hpp"

#include "support/FileTree.hpp"

#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace varnelo::test {

std::filesystem::path testProgram(std::string_view name) {
    const char* binaryDirectory = std::getenv("VARNELO_TEST_BINARY_DIR");
    if (binaryDirectory == nullptr) throw std::runtime_error("VARNELO_TEST_BINARY_DIR is not set (run through ctest)");
    const std::filesystem::path program = std::filesystem::path(binaryDirectory) / "bin" / name;
    if (!std::filesystem::exists(program)) throw std::runtime_error("helper program not built: " + program.string());
    return program;
}

std::string waitForOutput(const std::filesystem::path& file, std::string_view text,
                          std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::string content = fileContent(file);
        if (content.find(text) != std::string::npos) return content;
        // The deadline is checked only after a read, so the file is read at least once even with a
        // zero timeout.
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("no \"" + std::string(text) + "\" in " + file.string() + ": " + content);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace varnelo::test
