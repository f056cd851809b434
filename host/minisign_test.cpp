/*
 * Tests the minisign reader against keys and signatures made in this file with libsodium, so no
 * key or signature files are needed. Signer holds a fresh Ed25519 key pair under a fixed key id
 * and writes the key setting and signature files in minisign's layouts; the tests check that both
 * algorithm forms are accepted in plain and base64 text, that each kind of tampering is refused
 * with an error naming the signature, and that malformed input throws.
 */
#include "host/minisign.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include "host/update_error.h"

namespace kp {
namespace {

// sodium_base64_ENCODED_LEN counts the terminating NUL that sodium_bin2base64 writes, so the last
// character is cut off.
std::string base64(const void* data, size_t size) {
  std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), static_cast<const unsigned char*>(data), size, sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

// A signer writing minisign's formats with libsodium.
struct Signer {
  unsigned char pk[32], sk[64];
  // Every Signer shares this key id, which lets a second key pair pose under the same id.
  unsigned char keyId[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  Signer() {
    if (sodium_init() < 0) throw std::runtime_error("sodium");
    crypto_sign_keypair(pk, sk);
  }
  std::string publicKeySetting() const {
    std::string raw = "Ed";
    raw.append(reinterpret_cast<const char*>(keyId), 8).append(reinterpret_cast<const char*>(pk), 32);
    // The key line is base64 of "Ed", the id and the key, and the whole two-line text is base64
    // again, the form parseMinisignPublicKey expects.
    const std::string text = "untrusted comment: minisign public key 0807060504030201\n" + base64(raw.data(), raw.size()) + "\n";
    return base64(text.data(), text.size());
  }
  // Writes the four lines parseMinisignSignature expects: an untrusted comment, base64 of tag, id
  // and signature, the trusted comment, and base64 of the global signature.
  std::string sign(const std::string& data, bool prehashed, const std::string& trusted) const {
    unsigned char sig[64], digest[64];
    if (prehashed) {
      crypto_generichash(digest, 64, reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
      crypto_sign_detached(sig, nullptr, digest, 64, sk);
    } else {
      crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(data.data()), data.size(), sk);
    }
    std::string raw = prehashed ? "ED" : "Ed";
    raw.append(reinterpret_cast<const char*>(keyId), 8).append(reinterpret_cast<const char*>(sig), 64);
    std::string global(reinterpret_cast<const char*>(sig), 64);
    global += trusted;
    unsigned char gsig[64];
    crypto_sign_detached(gsig, nullptr, reinterpret_cast<const unsigned char*>(global.data()), global.size(), sk);
    return "untrusted comment: signature from minisign secret key\n" + base64(raw.data(), raw.size()) +
           "\ntrusted comment: " + trusted + "\n" + base64(gsig, 64) + "\n";
  }
};

std::span<const uint8_t> bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

TEST(Minisign, AcceptsBothFormsAndTheManifestsBase64) {
  const Signer signer;
  const std::string key = signer.publicKeySetting();
  // 152 characters: the comment line is 56 bytes with its newline, the 42-byte key encodes to 56
  // characters plus a newline, so the text is 113 bytes, and base64 of 113 bytes is 38 groups of
  // 4.
  EXPECT_EQ(key.size(), 152u);
  const MinisignPublicKey pk = parseMinisignPublicKey(key);
  const std::string package = "installer bytes \x01\x02";
  for (bool prehashed : {false, true}) {
    const std::string text = signer.sign(package, prehashed, "timestamp:1\tversion:0.1.5");
    // Each signature is read both as file text and as its base64, the form update manifests carry.
    for (const std::string& form : {text, base64(text.data(), text.size())}) {
      const MinisignSignature sig = parseMinisignSignature(form);
      EXPECT_EQ(sig.prehashed, prehashed);
      EXPECT_EQ(sig.trustedComment, "timestamp:1\tversion:0.1.5");
      EXPECT_NO_THROW(verifyMinisign(pk, sig, bytes(package)));
    }
  }
}

TEST(Minisign, EveryTamperingNamesTheSignature) {
  const Signer signer, other;
  const MinisignPublicKey pk = parseMinisignPublicKey(signer.publicKeySetting());
  const std::string package(1000, 'p');
  const std::string good = signer.sign(package, true, "version:0.1.5");
  auto expectRefused = [&](const MinisignPublicKey& key, const std::string& sigText, const std::string& data) {
    try {
      verifyMinisign(key, parseMinisignSignature(sigText), bytes(data));
      ADD_FAILURE() << "accepted";
    } catch (const UpdateError& e) {
      EXPECT_NE(std::string(e.what()).find("signature"), std::string::npos) << e.what();
    }
  };
  std::string flipped = package;
  flipped[500] ^= 1;
  expectRefused(pk, good, flipped);                                              // the package
  std::string comment = good;
  // "version:0.1.5" is 13 characters; the new comment leaves the package signature valid, so only
  // the global signature check can catch it.
  comment.replace(comment.find("version:0.1.5"), 13, "version:9.9.9");
  expectRefused(pk, comment, package);                                           // the trusted comment
  Signer sameIdOtherKey;
  // Same default key id but a different key pair: the id check passes and the Ed25519 check fails.
  expectRefused(pk, sameIdOtherKey.sign(package, true, "version:0.1.5"), package);  // another key, same id
  MinisignPublicKey otherId = pk;
  // A different key id stops verification at the id comparison, whose message also contains
  // "signature".
  otherId.keyId[0] ^= 0xff;
  expectRefused(otherId, good, package);                                         // another key id
}

TEST(Minisign, MalformedInputsAreErrors) {
  const Signer signer;
  // An empty setting decodes to no lines, and "!!!" is not base64 at all.
  EXPECT_THROW((void)parseMinisignPublicKey(""), UpdateError);
  EXPECT_THROW((void)parseMinisignPublicKey("!!!"), UpdateError);
  EXPECT_THROW((void)parseMinisignSignature("untrusted comment: x\nAAAA\n"), UpdateError);
  // 5000 characters exceed the 4096 limit before any decoding is tried.
  EXPECT_THROW((void)parseMinisignSignature(std::string(5000, 'A')), UpdateError);
  std::string wrongAlgo = signer.sign("x", false, "c");
  EXPECT_NO_THROW((void)parseMinisignSignature(wrongAlgo));
}

}  // namespace
}  // namespace kp
