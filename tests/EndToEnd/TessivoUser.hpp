#pragma once

#include "support/ChildProcess.hpp"
#include "support/TempDirectory.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace varnelo::test {

// A user of the real Tessivo program: a home of its own (data, settings, caches), the models
// folder filled with small stand-ins under the published file names, a catalog file
// (VARNELO_MODEL_CATALOG) that vouches for them, and the built programs in a folder of their own
// (hard links) whose download manifest names the same sizes and digests, so the app finds its
// models installed. The speech models are files that are no
// stand-in models, so the speech library's built-in recogniser and diarizer run; the chat model
// is a tiny scripted one that answers a title request with `title` and a summary request with
// `summary`.
class TessivoUser {
public:
    TessivoUser(const std::string& title, const std::string& summary);

    // Starts the program (the built one of programFolder(), or `program`) with this home, on
    // `desktop` (display, bus) and `sound` (the sound server's client settings); its output goes
    // to "<name>.log" in the home's folder.
    ChildProcess start(const ChildProcess::Environment& desktop, const ChildProcess::Environment& sound,
                       const std::string& name, const std::filesystem::path& program = {}) const;
    std::filesystem::path log(const std::string& name) const { return folder_ / (name + ".log"); }

    // The default data folder.
    std::filesystem::path dataFolder() const { return folder_ / "home/data/Varnelo"; }
    std::filesystem::path modelsFolder() const { return dataFolder() / "Models"; }
    std::filesystem::path programFolder() const { return folder_ / "programs"; }
    // A folder of the test's own beside the home.
    std::filesystem::path folder() const { return folder_.path(); }

    // Writes the shipped "model-manifest.json" into `folder` with the sizes and digests of this
    // home's stand-in models (the addresses stay), so the app finds its models installed.
    void shipManifest(const std::filesystem::path& folder) const;

private:
    void installPrograms() const;

    TempDirectory folder_;
};

}  // namespace varnelo::test
