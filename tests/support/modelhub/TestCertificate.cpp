#include "support/modelhub/TestCertificate.hpp"

#include "support/ChildProcess.hpp"

namespace varnelo::test {

TestCertificate::TestCertificate(const std::filesystem::path& folder)
    : certificate_(folder / "hub-certificate.pem"), key_(folder / "hub-key.pem") {
    // An elliptic-curve key is made in milliseconds; RSA would cost each test a noticeable pause.
    runProgram({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days",
                "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout",
                key_.string(), "-out", certificate_.string()},
               {{"PATH", "/usr/bin:/bin"}});
}

}  // namespace varnelo::test
