#include "support/TestPrograms.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace varnelo::test {
namespace {

std::string contentOf(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

}  // namespace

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
        std::string content = contentOf(file);
        if (content.find(text) != std::string::npos) return content;
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("no \"" + std::string(text) + "\" in " + file.string() + ": " + content);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace varnelo::test
