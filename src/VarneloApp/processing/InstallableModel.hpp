#pragma once

#include "MeetingCore/JsonCoding.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// One model that the app downloads into the models folder, as the shipped catalog file
// "model-manifest.json" names it. The catalog file is not trusted beyond its addresses: its
// file names, sizes and digests must be exactly those compiled into the core (ModelCatalog),
// so a changed or damaged catalog can never make the app keep another file, and every address
// must point to the model hub over https.
//
// The file is a JSON object {"models": [{"id", "filename", "size", "sha256", "url"}, …]}; the
// entries may come in any order and include other ids, of which only the installed ones count.
struct InstallableModel {
    // The models the app installs, in the order it installs them. The core's second speech
    // model ("asr") is never downloaded.
    static constexpr std::array<std::string_view, 3> installationOrder{"nemotron-asr", "diarization", "summary"};

    std::string id;
    std::string filename;
    std::int64_t size = 0;
    std::string sha256;
    std::string url;

    bool operator==(const InstallableModel&) const = default;

    // The German label of the model in the set-up sheet and in installation messages.
    std::string title() const;

    // The catalog file's form of one entry. All five keys are required; "url" must be an
    // absolute address (JsonCodingError otherwise).
    Json toJson() const;
    static InstallableModel fromJson(const Json& json);

    // Reads the catalog file and returns the installed models in installation order, always
    // three. Fails with the file's std::system_error when it cannot be read, JsonCodingError
    // when it does not decode, and ModelInstallError "Der mitgelieferte Modellkatalog ist
    // ungültig. Bitte die App erneut laden." when an installed id is missing (only the first
    // entry of an id counts), its file name, size or digest differs from the core catalog
    // (exact text comparison), the file name is not a plain name, or its address is not https
    // on exactly `hubHost` with "/resolve/" in its path. The address's port, user, query and
    // fragment are not examined, nor whether it ends in the file name.
    static std::vector<InstallableModel> load(const std::filesystem::path& file, std::string_view hubHost);
};

}  // namespace varnelo
