/*
 * Wraps an OpenSSL digest context. The constructor allocates it and sets it up for SHA-256, update
 * feeds bytes in any number of pieces, and finishHex finalises and hex-encodes the result. Any
 * OpenSSL call that does not return 1 throws runtime_error.
 */
#include "MeetingCore/Sha256.hpp"

#include <openssl/evp.h>

#include <stdexcept>

namespace varnelo {
namespace {

void require(int result) {
    if (result != 1) throw std::runtime_error("SHA-256 konnte nicht berechnet werden.");
}

}  // namespace

void Sha256::Free::operator()(evp_md_ctx_st* context) const noexcept {
    EVP_MD_CTX_free(context);
}

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
    if (!context_) throw std::runtime_error("SHA-256 konnte nicht berechnet werden.");
    require(EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr));
}

Sha256::~Sha256() = default;

void Sha256::update(ByteView bytes) {
    require(EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()));
}

std::string Sha256::finishHex() {
    // EVP_MAX_MD_SIZE bounds every digest, so the buffer always fits; for SHA-256 length comes
    // back as 32, giving 64 characters.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    require(EVP_DigestFinal_ex(context_.get(), digest, &length));
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int index = 0; index < length; ++index) {
        // High nibble first: the byte 0xA7 becomes "a" then "7".
        text += digits[digest[index] >> 4];
        text += digits[digest[index] & 0x0F];
    }
    return text;
}

std::string Sha256::hexDigest(ByteView bytes) {
    Sha256 digest;
    digest.update(bytes);
    return digest.finishHex();
}

}  // namespace varnelo
