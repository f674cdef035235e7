/*
 * Builds a catalog of every built-in model under its own id and file name, with the size and
 * fingerprint of the matching file in the models folder, and replaces the catalog file atomically.
 */
#include "support/TestModelCatalog.hpp"

#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/ModelCatalog.hpp"

#include <vector>

namespace varnelo::test {

void writeTestModelCatalog(const std::filesystem::path& catalogFile, const std::filesystem::path& modelsFolder) {
    std::vector<LocalModel> entries;
    for (LocalModel entry : ModelCatalog::models()) {
        const std::filesystem::path file = modelsFolder / entry.filename;
        // A missing file counts as empty: size 0 and the fingerprint of no bytes.
        const Bytes content = std::filesystem::exists(file) ? DurableFiles::readFile(file) : Bytes{};
        entry.bytes = static_cast<std::int64_t>(content.size());
        entry.sha256 = ModelCatalog::fingerprint(content);
        entries.push_back(entry);
    }
    DurableFiles::replaceAtomically(catalogFile, bytesOf(toJsonText(entries)));
}

}  // namespace varnelo::test
