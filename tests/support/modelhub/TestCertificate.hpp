#pragma once

#include <filesystem>

namespace varnelo::test {

// A self-signed certificate for the loopback host (127.0.0.1 and localhost) with its key,
// made by `openssl req -x509` in a folder of the caller's. The certificate is also the only
// authority a client needs to trust to reach a server that presents it.
class TestCertificate {
public:
    explicit TestCertificate(const std::filesystem::path& folder);

    const std::filesystem::path& certificate() const { return certificate_; }
    const std::filesystem::path& key() const { return key_; }

private:
    std::filesystem::path certificate_;
    std::filesystem::path key_;
};

}  // namespace varnelo::test
