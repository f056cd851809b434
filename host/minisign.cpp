/*
 * Parses minisign public keys and signature files into fixed-size fields and checks an update
 * package against them with libsodium. Both parsers go through lines, which splits text into
 * non-blank lines, and decodeBase64, which throws UpdateError on any bad input. verifyMinisign
 * then checks the key id, the package signature and the global signature in that order, throwing
 * at the first failure.
 */
#include "host/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/update_error.h"

namespace kp {
namespace {

constexpr size_t kMaxSignatureText = 4096;

// The buffer starts at the input length, which is never less than the decoded length; spaces, CR
// and LF are skipped, and the null end pointer makes any other stray character fail the whole
// decode.
std::string decodeBase64(std::string_view text, const char* what) {
  std::string out(text.size(), '\0');
  size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), " \r\n",
                        &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    throw UpdateError(std::string("invalid base64 in ") + what);
  out.resize(length);
  return out;
}

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Blank lines are dropped, so a trailing newline or an empty line between records does not
    // change the line count the parsers demand.
    if (!line.empty()) out.push_back(line);
    at = end + 1;
  }
  return out;
}

void ensureSodium() {
  if (sodium_init() < 0) throw UpdateError("signature check unavailable: libsodium failed to start");
}

}  // namespace

MinisignPublicKey parseMinisignPublicKey(std::string_view setting) {
  const std::string text = decodeBase64(setting, "the update public key");
  const auto l = lines(text);
  if (l.size() != 2 || !l[0].starts_with("untrusted comment:")) throw UpdateError("malformed update public key");
  const std::string raw = decodeBase64(l[1], "the update public key");
  // 42 bytes: the two-byte "Ed" tag, the 8-byte key id at offset 2 and the 32-byte Ed25519 key at
  // offset 10.
  if (raw.size() != 42 || raw.compare(0, 2, "Ed") != 0) throw UpdateError("unsupported update public key");
  MinisignPublicKey key;
  std::memcpy(key.keyId.data(), raw.data() + 2, 8);
  std::memcpy(key.key.data(), raw.data() + 10, 32);
  return key;
}

MinisignSignature parseMinisignSignature(std::string_view text) {
  // The limit is applied to the text as given, before any base64 layer is removed.
  if (text.size() > kMaxSignatureText) throw UpdateError("malformed signature: too long");
  std::string decoded;
  // Text not starting with the comment line is taken as base64 of the whole file; decoded keeps
  // those bytes alive while text points into them.
  if (!text.starts_with("untrusted comment:")) {
    decoded = decodeBase64(text, "the signature");
    text = decoded;
  }
  const auto l = lines(text);
  constexpr std::string_view kTrusted = "trusted comment: ";
  if (l.size() != 4 || !l[0].starts_with("untrusted comment:") || !l[2].starts_with(kTrusted))
    throw UpdateError("malformed signature");
  const std::string raw = decodeBase64(l[1], "the signature");
  const std::string global = decodeBase64(l[3], "the signature");
  // raw is tag (2) + key id (8) + signature (64) = 74 bytes; the global signature line must decode
  // to exactly 64 bytes.
  if (raw.size() != 74 || global.size() != 64) throw UpdateError("malformed signature");
  MinisignSignature sig;
  if (raw.compare(0, 2, "ED") == 0) sig.prehashed = true;
  else if (raw.compare(0, 2, "Ed") != 0) throw UpdateError("unsupported signature algorithm");
  std::memcpy(sig.keyId.data(), raw.data() + 2, 8);
  std::memcpy(sig.signature.data(), raw.data() + 10, 64);
  sig.trustedComment = std::string(l[2].substr(kTrusted.size()));
  std::memcpy(sig.globalSignature.data(), global.data(), 64);
  return sig;
}

void verifyMinisign(const MinisignPublicKey& key, const MinisignSignature& sig, std::span<const uint8_t> data) {
  ensureSodium();
  if (sig.keyId != key.keyId) throw UpdateError("signature was made with a different key");
  int bad = 0;
  if (sig.prehashed) {
    // The prehashed form signs the unkeyed 64-byte BLAKE2b digest of the data, so the digest must
    // be made at that same size here.
    std::array<uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
    bad = crypto_sign_verify_detached(sig.signature.data(), digest.data(), digest.size(), key.key.data());
  } else {
    bad = crypto_sign_verify_detached(sig.signature.data(), data.data(), data.size(), key.key.data());
  }
  if (bad != 0) throw UpdateError("signature verification failed: the package does not match its signature");
  // Reached only when the package signature passed, so an altered trusted comment is reported with
  // its own message.
  std::vector<uint8_t> signed_(sig.signature.begin(), sig.signature.end());
  signed_.insert(signed_.end(), sig.trustedComment.begin(), sig.trustedComment.end());
  if (crypto_sign_verify_detached(sig.globalSignature.data(), signed_.data(), signed_.size(), key.key.data()) != 0)
    throw UpdateError("signature verification failed: the trusted comment was altered");
}

}  // namespace kp
