// The speech worker links the library by its soname and finds it in the bin folder beside
// itself; the tests load it the same way.

#include "speechlib/nemo_speech_asr_c.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>

namespace varnelo::test {

namespace {

TEST(LibraryLoading, TheLibraryIsLoadedBySonameFromTheBinFolder) {
    Dl_info info{};
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(&nemo_speech_asr_create), &info), 0);
    const std::filesystem::path loaded = std::filesystem::canonical(info.dli_fname);
    EXPECT_EQ(std::filesystem::path(info.dli_fname).filename(), "libnemo_speech_asr_c.so.1");

    const char* buildFolder = std::getenv("VARNELO_TEST_BINARY_DIR");
    if (buildFolder != nullptr) {
        EXPECT_EQ(loaded.parent_path(), std::filesystem::canonical(std::filesystem::path(buildFolder) / "bin"));
    }
}

}  // namespace

}  // namespace varnelo::test
