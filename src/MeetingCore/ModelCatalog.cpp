#include "MeetingCore/ModelCatalog.hpp"

#include "MeetingCore/Sha256.hpp"

namespace varnelo::ModelCatalog {

std::string fingerprint(ByteView data) {
    return Sha256::hexDigest(data);
}

}  // namespace varnelo::ModelCatalog
