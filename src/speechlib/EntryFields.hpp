#pragma once

#include "speechlib/ModelFile.hpp"

#include <cstdint>
#include <string_view>

namespace varnelo::speech {

// Reads the space-separated fields of one stand-in model line in order, failing with the
// file's name and line number when a field is missing or malformed.
class EntryFields {
public:
    EntryFields(const ModelFile& file, const ModelFile::Entry& entry) : file_(file), entry_(entry), left_(entry.value) {}

    std::int64_t integer(std::string_view what);
    std::int32_t smallInteger(std::string_view what);
    double number(std::string_view what);
    // The text after the fields read so far and the one space that ends them, taken as it stands.
    std::string_view rest();
    // Fails when anything but spaces is left.
    void end();

private:
    std::string_view nextField(std::string_view what);

    const ModelFile& file_;
    const ModelFile::Entry& entry_;
    std::string_view left_;
};

}  // namespace varnelo::speech
