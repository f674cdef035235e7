#pragma once

#include "MeetingCore/JsonCoding.hpp"

#include <cstdint>
#include <string>

namespace varnelo {

// One model file of the catalog: the id callers ask for, the file's name inside the models
// folder, its exact size and the SHA-256 of its whole content (64 lower-case hexadecimal
// digits). The JSON form ("id", "filename", "bytes", "sha256") is that of a catalog file named
// by VARNELO_MODEL_CATALOG.
struct LocalModel {
    std::string id;
    std::string filename;
    std::int64_t bytes = 0;
    std::string sha256;

    bool operator==(const LocalModel&) const = default;

    Json toJson() const;
    static LocalModel fromJson(const Json& json);
};

}  // namespace varnelo
