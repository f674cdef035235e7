#pragma once

#include "MeetingCore/Bytes.hpp"

#include <memory>
#include <string>

struct evp_md_ctx_st;

namespace varnelo {

// An incremental SHA-256 digest, for data handed over in pieces (model files are read in
// 4 MiB reads). The text form is 64 lower-case hexadecimal digits, two per byte in order.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(ByteView bytes);
    // Ends the digest; the object takes no more data afterwards.
    std::string finishHex();

    static std::string hexDigest(ByteView bytes);

private:
    struct Free {
        void operator()(evp_md_ctx_st* context) const noexcept;
    };
    std::unique_ptr<evp_md_ctx_st, Free> context_;
};

}  // namespace varnelo
