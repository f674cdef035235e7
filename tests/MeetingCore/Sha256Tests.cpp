/*
 * Checks the SHA-256 wrapper: fingerprints are lower-case hex of fixed digests, and feeding data
 * in pieces gives the whole input's digest.
 */
#include "MeetingCore/ModelCatalog.hpp"
#include "MeetingCore/Sha256.hpp"

#include <gtest/gtest.h>

#include <string>

namespace varnelo {

TEST(Sha256, FingerprintIsLowerCaseHexOfKnownDigests) {
    EXPECT_EQ(ModelCatalog::fingerprint(bytesOf("")),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(ModelCatalog::fingerprint(bytesOf("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256, PiecesGiveTheSameDigestAsTheWhole) {
    std::string data;
    for (int index = 0; index < 100000; ++index) data += static_cast<char>(index * 7 % 251);
    const std::string whole = Sha256::hexDigest(bytesOf(data));
    // Piece sizes straddle the 64-byte block size and leave short tails, such as 99999 bytes
    // followed by one.
    for (std::size_t piece : {1u, 63u, 64u, 65u, 4096u, 99999u}) {
        Sha256 digest;
        for (std::size_t offset = 0; offset < data.size(); offset += piece) {
            digest.update(bytesOf(std::string_view(data).substr(offset, piece)));
        }
        EXPECT_EQ(digest.finishHex(), whole) << piece;
    }
}

}  // namespace varnelo
