#pragma once
// Minisign public keys and signatures, and their verification (Ed25519 with
// libsodium). Accepted key texts: the key file minisign writes, its one key
// line, or the Base64 of the whole key file (152 characters, a few less when
// the key id has leading zeros). Accepted
// signature texts: the ".minisig" file, or the Base64 of it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace quillet {

using MinisignKeyId = std::array<uint8_t, 8>;

struct MinisignKey {
    MinisignKeyId key_id{};
    std::array<uint8_t, 32> public_key{};
};

struct MinisignSignature {
    bool prehashed = false;  // "ED": the signature covers the BLAKE2b-512 hash of the file; "Ed": the file itself
    MinisignKeyId key_id{};
    std::array<uint8_t, 64> signature{};
    std::string trusted_comment;
    std::array<uint8_t, 64> global_signature{};  // covers the signature followed by the trusted comment
};

Result<MinisignKey> parse_minisign_key(std::string_view text);
Result<MinisignSignature> parse_minisign_signature(std::string_view text);

// The key id as minisign prints it ("40F256AE2BD056CA", no leading zeros).
std::string key_id_text(const MinisignKeyId& id);

// Checks that `signature` comes from `key` and that its trusted comment is the
// one signed with it; needs no file, so a release's comment can be trusted
// before its file is fetched. Fails naming what does not match.
Status verify_trusted_comment(const MinisignKey& key, const MinisignSignature& signature);

// verify_trusted_comment, and that `signature` was made over `data`.
Status verify_minisign(const MinisignKey& key, const MinisignSignature& signature, std::string_view data);

}  // namespace quillet
