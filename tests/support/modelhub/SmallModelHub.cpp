/*
 * Builds a self-contained model hub for tests. Each of the three shapes gets pseudo-random
 * content, which the loopback server serves under a hub-style path. Each is also recorded twice:
 * in a manifest entry carrying its hub address, and in a catalog entry carrying its size and
 * digest. Both files are written into the object's temporary folder, and the catalog override
 * variable is pointed at the catalog only after that file exists. The lookup methods then answer
 * from models_ and contents_, which the constructor fills in step with each other.
 */
#include "support/modelhub/SmallModelHub.hpp"

#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/LocalModel.hpp"
#include "MeetingCore/ModelCatalog.hpp"
#include "MeetingCore/Sha256.hpp"
#include "support/PseudoRandomBytes.hpp"
#include "support/SourceTree.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace varnelo::test {
namespace {

struct Shape {
    std::string_view id;
    std::string_view filename;
    std::size_t size;
};

// Sizes that are no multiple of any piece size, so the last piece of each transfer is short.
constexpr std::array<Shape, 3> shapes{{{"nemotron-asr", "nemotron-small.gguf", 300'007},
                                        {"diarization", "diarization-small.gguf", 100'003},
                                        {"summary", "summary-small.gguf", 700'001}}};

Json catalogEntry(const InstallableModel& model) {
    return LocalModel{model.id, model.filename, model.size, model.sha256}.toJson();
}

}  // namespace

// Relies on the header declaring folder_ before server_ and manifest_, since both are built from
// its path.
SmallModelHub::SmallModelHub() : server_(folder_.path()), manifest_(folder_ / "model-manifest.json") {
    Json manifestModels = Json::array();
    Json catalog = Json::array();
    // A fixed start, raised by one per shape, gives each file different bytes yet the same bytes
    // on every run.
    std::uint64_t seed = 0x9E3779B97F4A7C15ull;
    for (const Shape& shape : shapes) {
        Bytes content = pseudoRandomBytes(shape.size, seed++);
        const std::string hubPath = "/varnelo/" + std::string(shape.id) + "/resolve/0123abc/" + std::string(shape.filename);
        // The digest is taken from the content here, before that content is moved into contents_
        // below.
        InstallableModel model{std::string(shape.id), std::string(shape.filename), static_cast<std::int64_t>(shape.size),
                               Sha256::hexDigest(content), server_.address(hubPath)};
        // serve takes its parameter by value, so passing content copies it and leaves it whole for
        // the move on the next line.
        server_.serve(hubPath, content);
        contents_.emplace(model.id, std::move(content));
        manifestModels.push_back(model.toJson());
        catalog.push_back(catalogEntry(model));
        // Only the catalog gets this extra "asr" entry, placed right after the nemotron one; it is
        // neither served nor listed in the manifest.
        if (shape.id == ModelCatalog::nemotronASRID) {
            catalog.push_back(LocalModel{"asr", "parakeet-small.gguf", 1, std::string(64, '0')}.toJson());
        }
        models_.push_back(std::move(model));
    }
    DurableFiles::writeNewFile(folder_ / "catalog.json", bytesOf(writeJson(catalog)));
    DurableFiles::writeNewFile(manifest_, bytesOf(writeJson(Json{{"models", manifestModels}})));
    // Set only after both files exist, and undone when catalog_ is destroyed with the object.
    catalog_ = std::make_unique<ScopedEnvironmentVariable>(ModelCatalog::overrideVariable, (folder_ / "catalog.json").string());
}

// Searches linearly in installation order; an unknown id throws std::out_of_range naming it.
const InstallableModel& SmallModelHub::model(std::string_view id) const {
    const auto found = std::find_if(models_.begin(), models_.end(), [&](const InstallableModel& model) { return model.id == id; });
    if (found == models_.end()) throw std::out_of_range("no small model " + std::string(id));
    return *found;
}

// Finds by string_view without building a string, through the std::less<> comparator; the id must
// be one the constructor stored.
const Bytes& SmallModelHub::content(std::string_view id) const {
    return contents_.find(id)->second;
}

std::string SmallModelHub::path(std::string_view id) const {
    const std::string url = model(id).url;
    return url.substr(server_.address("").size());
}

// Only host, certificate authorities and stall time-out are set; every other field keeps its
// default.
ModelHubSettings SmallModelHub::settings(std::chrono::seconds stallTimeout) const {
    ModelHubSettings settings;
    settings.host = server_.host();
    settings.certificateAuthorities = server_.certificateAuthorities();
    settings.stallTimeout = stallTimeout;
    return settings;
}

std::filesystem::path shippedModelManifest() {
    return sourceTreeFile("resources/model-manifest.json");
}

// count must not exceed content.size(); the copy always starts at the first byte.
Bytes firstBytes(const Bytes& content, std::size_t count) {
    return Bytes(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(count));
}

}  // namespace varnelo::test
