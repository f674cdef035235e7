// ModelCatalog::verify of a 1 GiB model file against `openssl dgst -sha256` on the same file in
// the same run (page cache warm for both), taking turns. Prints the median of the rounds'
// throughput ratios; verify should reach at least 0.9 of OpenSSL's own command-line tool.
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/LocalModel.hpp"
#include "MeetingCore/ModelCatalog.hpp"

#include "InterleavedRuns.hpp"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr std::int64_t modelBytes = std::int64_t{1} << 30;

struct BenchModel {
    std::filesystem::path folder;
    std::filesystem::path file;
};

BenchModel& benchModel() {
    static BenchModel model;
    return model;
}

// Runs `openssl dgst -sha256 <file>` and returns its output.
std::string opensslDigest(const std::filesystem::path& file) {
    const std::filesystem::path output = benchModel().folder / "openssl.out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string path = file.string();
    const char* arguments[] = {"openssl", "dgst", "-sha256", "-r", path.c_str(), nullptr};
    pid_t child = 0;
    if (::posix_spawnp(&child, "openssl", &actions, nullptr, const_cast<char**>(arguments), environ) != 0) {
        throw std::runtime_error("openssl could not be started");
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("openssl failed");
    std::ifstream stream(output);
    std::string digest;
    stream >> digest;
    return digest;
}

// A 1 GiB file of pseudo-random bytes and a catalog file that names it as the chat model.
void prepareModel() {
    std::string pattern = (std::filesystem::temp_directory_path() / "model_verify.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    BenchModel& model = benchModel();
    model.folder = pattern;
    model.file = model.folder / "chat.gguf";
    std::ofstream out(model.file, std::ios::binary);
    std::vector<std::uint64_t> block(1 << 19);  // 4 MiB
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (std::int64_t written = 0; written < modelBytes; written += 8 * static_cast<std::int64_t>(block.size())) {
        for (auto& word : block) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(8 * block.size()));
    }
    out.close();

    const std::string digest = opensslDigest(model.file);
    const std::string placeholder(64, '0');
    const std::vector<varnelo::LocalModel> catalog{{"nemotron-asr", "a.gguf", 1, placeholder},
                                                   {"asr", "b.gguf", 1, placeholder},
                                                   {"diarization", "c.gguf", 1, placeholder},
                                                   {"summary", "chat.gguf", modelBytes, digest}};
    std::ofstream(model.folder / "catalog.json") << varnelo::toJsonText(catalog);
    ::setenv(varnelo::ModelCatalog::overrideVariable, (model.folder / "catalog.json").c_str(), 1);
}

}  // namespace

int main() {
    using varnelo::bench::InterleavedRuns;
    prepareModel();
    enum { openssl, verify };
    const auto runs = InterleavedRuns::run(
        {InterleavedRuns::timed("openssl dgst -sha256",
                                [] { benchmark::DoNotOptimize(opensslDigest(benchModel().file)); }),
         InterleavedRuns::timed("ModelCatalog::verify",
                                [] { varnelo::ModelCatalog::verify("summary", benchModel().folder); })},
        9);
    // Throughput of verify over OpenSSL's: OpenSSL's time over verify's.
    runs.printRatio("model_verify: 1 GiB, throughput ModelCatalog::verify / openssl dgst -sha256", openssl, verify,
                    ">= 0.90");
    std::filesystem::remove_all(benchModel().folder);
    return 0;
}
