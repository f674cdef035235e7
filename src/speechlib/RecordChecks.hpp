#pragma once

#include "speechlib/SpeechLibraryError.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace varnelo::speech {

// Every record a caller hands in starts with its own size. A size that differs from ours means
// the caller was built against another layout, so nothing else in the record can be trusted.
template <typename Record>
const Record& checkedRecord(const Record* record, std::string_view name) {
    if (record == nullptr) {
        throw SpeechLibraryError::invalidArgument(std::string(name) + " fehlt.");
    }
    if (record->size != static_cast<std::int64_t>(sizeof(Record))) {
        throw SpeechLibraryError::invalidArgument(std::string(name) + ": Größe " + std::to_string(record->size) +
                                                  " statt " + std::to_string(sizeof(Record)) + " Bytes.");
    }
    return *record;
}

// Reserved fields must stay zero: a value there means a field was written at the wrong place.
inline void checkReservedZero(bool isZero, std::string_view name, std::size_t offset) {
    if (!isZero) {
        throw SpeechLibraryError::invalidArgument(std::string(name) + ": Byte " + std::to_string(offset) +
                                                  " ist reserviert und muss null sein.");
    }
}

template <typename Field, std::size_t count>
bool allZero(const Field (&fields)[count]) {
    for (const Field& field : fields) {
        if (field != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace varnelo::speech
