#pragma once

#include <filesystem>

namespace varnelo::test {

// Writes a catalog file for VARNELO_MODEL_CATALOG (ModelCatalog::overrideVariable) that
// describes the files of `modelsFolder` under the built-in ids and file names: each file that is
// there with its real size and SHA-256, each that is not as an empty file. A worker started
// with the variable set to `catalogFile` verifies small test models like the published ones.
void writeTestModelCatalog(const std::filesystem::path& catalogFile, const std::filesystem::path& modelsFolder);

}  // namespace varnelo::test
