// The keyed content digest: SipHash-2-4 as published, and the process's key.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "frame/content_digest.h"

namespace zevxmlul::frame {
namespace {

// The reference vectors of SipHash-2-4 (64-bit output): key 00 01 ... 0f,
// messages 00 01 ... of each length.
TEST(ContentDigest, SipHashGivesTheReferenceVectors) {
    const DigestKey key{0x0706050403020100u, 0x0F0E0D0C0B0A0908u};
    const struct {
        std::size_t length;
        std::uint64_t digest;
    } vectors[] = {
        {0, 0x726FDB47DD0E0E31u}, {1, 0x74F839C593DC67FDu},  {7, 0xAB0200F58B01D137u},
        {8, 0x93F5F5799A932462u}, {15, 0xA129CA6149BE45E5u}, {63, 0x958A324CEB064572u},
    };
    for (const auto& vector : vectors) {
        std::string message;
        for (std::size_t i = 0; i < vector.length; ++i) message += static_cast<char>(i);
        EXPECT_EQ(SipHash24(key, message), vector.digest) << vector.length << " bytes";
    }
}

// Keyed: the digest of the process is not the digest under any fixed key a
// writer could know, such as the zero key; and it is stable within the
// process.
TEST(ContentDigest, TheProcessKeyIsSecretAndStable) {
    const std::string bytes = "<printlist><parameters/><files/></printlist>\n";
    const auto digest = ContentDigest(bytes);
    ASSERT_TRUE(digest.has_value());
    EXPECT_EQ(ContentDigest(bytes), digest);
    EXPECT_NE(*digest, SipHash24(DigestKey{}, bytes));
    EXPECT_NE(ContentDigest(bytes + " "), digest);
}

// The digest of pieces is the digest of the bytes they make, however they
// are cut: within a word, at its end, into empty pieces.
TEST(ContentDigest, PiecesGiveTheDigestOfTheirBytes) {
    std::string bytes;
    for (int i = 0; i < 70; ++i) bytes += static_cast<char>('a' + i % 26);
    for (std::size_t length : {0u, 1u, 7u, 8u, 9u, 16u, 23u, 70u}) {
        const std::string whole = bytes.substr(0, length);
        for (std::size_t cut = 0; cut <= length; ++cut) {
            for (std::size_t second = cut; second <= length; second += 3) {
                ContentDigester digester;
                digester.add(std::string_view(whole).substr(0, cut));
                digester.add(std::string_view(whole).substr(cut, second - cut));
                digester.add(std::string_view());
                digester.add(std::string_view(whole).substr(second));
                EXPECT_EQ(digester.digest(), ContentDigest(whole))
                    << length << " bytes cut at " << cut << " and " << second;
            }
        }
    }
}

}  // namespace
}  // namespace zevxmlul::frame
