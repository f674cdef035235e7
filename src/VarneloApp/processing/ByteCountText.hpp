#pragma once

#include <cstdint>
#include <string>

namespace varnelo {

// A byte count as the user reads file sizes: decimal units (1 KB = 1000 bytes) in German
// notation, with no fraction for bytes and KB, one digit for MB and two from GB on, trailing
// zeros dropped: "0 Byte", "999 Byte", "1 KB", "742,1 MB", "107 MB", "2,5 GB", "3,35 GB".
std::string byteCountText(std::int64_t bytes);

}  // namespace varnelo
