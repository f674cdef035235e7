/*
 * Builds a private home for one run of the real program and starts it there. The constructor
 * creates the home folders and fills a models folder, where the model with id "summary" is a
 * scripted chat model and every other model is a four-byte placeholder. It then writes a catalog
 * of these files and links or copies the built programs beside a manifest. The manifest's sizes
 * and hashes are read back from that catalog, so installPrograms must run after the catalog is
 * written. start joins the given environments with the home paths and test settings and launches
 * the program with its own log.
 */
#include "TessivoUser.hpp"

#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/ModelCatalog.hpp"
#include "support/SourceTree.hpp"
#include "support/TestModelCatalog.hpp"
#include "support/TestPrograms.hpp"
#include "support/TinyChatModel.hpp"

#include <cstdlib>
#include <fstream>

namespace varnelo::test {

TessivoUser::TessivoUser(const std::string& title, const std::string& summary) {
    // Each folder is limited to owner_all, which leaves only the owner's read, write and search
    // bits; runtime folders under XDG are expected to have these permissions.
    for (const char* folder : {"home/data", "home/config", "home/cache", "home/runtime"}) {
        std::filesystem::create_directories(folder_ / folder);
        std::filesystem::permissions(folder_ / folder, std::filesystem::perms::owner_all);
    }
    std::filesystem::create_directories(modelsFolder());
    const std::vector<LocalModel> published = ModelCatalog::models();
    for (const LocalModel& model : published) {
        // Only the summary model answers: it is scripted to give the title first and then the
        // summary, from the constructor's two arguments.
        if (model.id == "summary") {
            TinyChatModel::writeScriptedChoice(modelsFolder() / model.filename, {title, summary});
        } else {
            std::ofstream(modelsFolder() / model.filename, std::ios::binary) << "GGUF";
        }
    }
    writeTestModelCatalog(folder_ / "catalog.json", modelsFolder());
    installPrograms();
}

void TessivoUser::installPrograms() const {
    std::filesystem::create_directories(programFolder());
    const std::filesystem::path built = testProgram("Tessivo").parent_path();
    // The program, its two workers and the speech library are placed side by side in one folder.
    for (const char* file : {"Tessivo", "Vocatrix", "Brevalor", "libnemo_speech_asr_c.so.1"}) {
        std::error_code error;
        // A hard link costs no copy; when it fails, for example across file systems, the file is
        // copied instead, and copy_file throws if that fails too.
        std::filesystem::create_hard_link(built / file, programFolder() / file, error);
        if (error) std::filesystem::copy_file(built / file, programFolder() / file);
    }
    shipManifest(programFolder());
}

void TessivoUser::shipManifest(const std::filesystem::path& folder) const {
    Json manifest = parseJson(DurableFiles::readFile(sourceTreeFile("resources/model-manifest.json")));
    const auto catalog = decodeJson<std::vector<LocalModel>>(parseJson(DurableFiles::readFile(folder_ / "catalog.json")));
    for (Json& entry : manifest.at("models")) {
        for (const LocalModel& model : catalog) {
            // Manifest entries with no model of the same id in the catalog keep their shipped size
            // and hash.
            if (model.id != entry.at("id").get<std::string>()) continue;
            entry["size"] = model.bytes;
            entry["sha256"] = model.sha256;
        }
    }
    DurableFiles::replaceAtomically(folder / "model-manifest.json", bytesOf(writeJson(manifest)));
}

ChildProcess TessivoUser::start(const ChildProcess::Environment& desktop, const ChildProcess::Environment& sound,
                                const std::string& name, const std::filesystem::path& program) const {
    // Precedence runs from low to high: sound entries first, desktop entries replace any with the
    // same key, and the fixed entries below replace both.
    ChildProcess::Environment environment = sound;
    for (const auto& [key, value] : desktop) environment[key] = value;
    const std::filesystem::path home = folder_ / "home";
    environment["HOME"] = home.string();
    environment["XDG_DATA_HOME"] = (home / "data").string();
    environment["XDG_CONFIG_HOME"] = (home / "config").string();
    environment["XDG_CACHE_HOME"] = (home / "cache").string();
    environment["XDG_RUNTIME_DIR"] = (home / "runtime").string();
    environment["LC_ALL"] = "C.UTF-8";
    environment[ModelCatalog::overrideVariable] = (folder_ / "catalog.json").string();
    // The workers inherit these: idle threads of the chat model sleep on the shared cores, and
    // the job of a speech worker that ended with the app returns to the queue after 20 seconds
    // instead of two minutes.
    environment["OMP_WAIT_POLICY"] = "passive";
    environment["VARNELO_WORKER_LEASE_SECONDS"] = "20";
    environment["VARNELO_WORKER_HEARTBEAT_SECONDS"] = "2";
    // Sanitizer options reach the program only when the test process has them set; unset ones are
    // left out rather than set to empty.
    for (const char* inherited : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (const char* value = std::getenv(inherited)) environment[inherited] = value;
    }
    // Libraries of the desktop (fonts, the bus) keep some memory until the process ends.
    environment["LSAN_OPTIONS"] = "suppressions=" + sourceTreeFile("tests/EndToEnd/leak-suppressions.txt").string();
    // An empty program path selects the installed Tessivo in programFolder.
    return ChildProcess({(program.empty() ? programFolder() / "Tessivo" : program).string()}, environment, log(name));
}

}  // namespace varnelo::test
