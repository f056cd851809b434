// minisign (Ed25519) signatures of update packages, checked with libsodium. Both forms are accepted:
// "Ed" signs the file itself, "ED" (minisign's default) signs its BLAKE2b-512 digest. A signature is
// valid only when its key id is the configured key's, the Ed25519 signature over the file checks,
// and the global signature over (signature ‖ trusted comment) checks: the trusted comment is what
// ties a package to the version it was published as.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kp {

struct MinisignPublicKey {
  std::array<uint8_t, 8> keyId{};
  std::array<uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = false;  // "ED"
  std::array<uint8_t, 8> keyId{};
  std::array<uint8_t, 64> signature{};
  std::string trustedComment;  // the text after "trusted comment: "
  std::array<uint8_t, 64> globalSignature{};
};

/** The build setting: base64 of the key file text (comment line, then the key line). Throws UpdateError. */
[[nodiscard]] MinisignPublicKey parseMinisignPublicKey(std::string_view setting);

/** The signature file text, or base64 of it as update manifests carry it. Throws UpdateError. */
[[nodiscard]] MinisignSignature parseMinisignSignature(std::string_view text);

/** Throws UpdateError (its text names the signature) unless `data` carries a valid signature by `key`. */
void verifyMinisign(const MinisignPublicKey& key, const MinisignSignature& sig, std::span<const uint8_t> data);

}  // namespace kp
