#pragma once

#include "MeetingCore/Bytes.hpp"

#include <string>

namespace varnelo::ModelCatalog {

// The one text form of every SHA-256 fingerprint in the system (model files, transcripts,
// summary instructions, full-track audio): 64 lower-case hexadecimal digits, compared as text.
std::string fingerprint(ByteView data);

}  // namespace varnelo::ModelCatalog
