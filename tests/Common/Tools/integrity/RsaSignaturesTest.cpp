#include "Common/Tools/RsaSignatures.h"

#include <gtest/gtest.h>

#include "Common/Tools/RsaKeys.h"
#include "tests/Common/Tools/integrity/TestKeys.h"

namespace quillmore::tests {
namespace {

class RsaSignatures : public testing::Test {
protected:
    using Result = RsaVerification::Result;
    const TestKeys& keys = testKeys();
    const std::string text = "the bytes of a package";

    std::vector<std::uint8_t> sign(DigestKind kind) const {
        return *rsaSignature(keys.privateKey, {bytesOf(text)}, kind);
    }
    Result verify(const std::vector<std::uint8_t>& signature, DigestKind kind) const {
        return verifyRsaSignature(signature, keys.publicKey, {bytesOf(text)}, kind).result;
    }
};

TEST_F(RsaSignatures, EitherDigestGivesTheLibrarysOwnSignature) {
    EXPECT_EQ(sign(DigestKind::sha1), signatureByTheLibrary(keys.privateKey, text, "SHA1"));
    EXPECT_EQ(sign(DigestKind::sha256), signatureByTheLibrary(keys.privateKey, text, "SHA256"));
}
TEST_F(RsaSignatures, SignatureOfOneDigestIsNoneOfTheOther) {
    for (const DigestKind kind : {DigestKind::sha1, DigestKind::sha256})
        for (const DigestKind asked : {DigestKind::sha1, DigestKind::sha256})
            EXPECT_EQ(verify(sign(kind), asked), kind == asked ? Result::valid : Result::invalid);
}
TEST_F(RsaSignatures, DataInPiecesIsTheSameData) {
    for (const DigestKind kind : {DigestKind::sha1, DigestKind::sha256}) {
        DigestMaker maker(kind);
        for (const char& byte : text) maker.add(bytesOf(std::string(1, byte)));
        maker.add({});
        const Digest digest = maker.finish();
        EXPECT_EQ(digest.bytes, digestOf(kind, {bytesOf(text)}).bytes);
        EXPECT_EQ(verifyRsaSignature(sign(kind), keys.publicKey, digest).result, Result::valid);
    }
}
TEST_F(RsaSignatures, DigestedDataNeedsItsOwnSignatureAndAKey) {
    const Digest digest = digestOf(DigestKind::sha256, {bytesOf(text + "x")});
    const auto signature = sign(DigestKind::sha256);
    EXPECT_EQ(verifyRsaSignature(signature, keys.publicKey, digest).result, Result::invalid);
    EXPECT_EQ(verifyRsaSignature(signature, keys.ellipticPublicKey, digest).result,
              Result::unusableKey);
}
TEST_F(RsaSignatures, LengthOfAKeyIsItsModulus) {
    const RsaPair odd = makeRsaPair(1031);
    EXPECT_EQ(bitsOf(readRsaPublicKey(odd.publicKey)), 1031);
    EXPECT_EQ(bitsOf(readRsaPrivateKey(odd.privateKey)), 1031);
    EXPECT_EQ(bitsOf(readRsaPublicKey(keys.publicKey)), 2048);
}
TEST_F(RsaSignatures, WhatIsNoPrivateKeyIsNamed) {
    const std::string encrypted =
        "-----BEGIN ENCRYPTED PRIVATE KEY-----\nMII=\n"
        "-----END ENCRYPTED PRIVATE KEY-----\n";
    EXPECT_EQ(examinePrivateKey(keys.privateKey), PrivateKeyText::usable);
    EXPECT_EQ(examinePrivateKey(keys.encryptedPrivateKey), PrivateKeyText::encrypted);
    EXPECT_EQ(examinePrivateKey(encrypted), PrivateKeyText::encrypted);
    EXPECT_EQ(examinePrivateKey(keys.publicKey), PrivateKeyText::publicKey);
    EXPECT_EQ(examinePrivateKey(keys.rsaOnlyPublicKey), PrivateKeyText::publicKey);
    EXPECT_EQ(examinePrivateKey(keys.ellipticPrivateKey), PrivateKeyText::otherKind);
    EXPECT_EQ(examinePrivateKey(pssPair().privateKey), PrivateKeyText::otherKind);
    for (const std::string& other : {std::string(), std::string("no key"),
                                     keys.privateKey.substr(0, keys.privateKey.size() / 2)})
        EXPECT_EQ(examinePrivateKey(other), PrivateKeyText::noKey);
}

}  // namespace
}  // namespace quillmore::tests
