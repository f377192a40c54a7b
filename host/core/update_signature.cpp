/*
 * Reads minisign key and signature texts into fixed-size structures and checks them with
 * libsodium's Ed25519. Both parsers first unwrap an optional Base64 wrapping of the whole file,
 * split it into lines, and decode the Base64 payload lines, checking the algorithm tag and the
 * sizes. verify_trusted_comment checks the global signature over the signature bytes followed by
 * the comment. verify_minisign checks the file signature first, then the comment. Both begin with
 * ready_for, which initialises libsodium and requires the key ids to match.
 */
#include "update_signature.hpp"

#include <algorithm>
#include <cstring>
#include <fmt/format.h>
#include <sodium.h>
#include <vector>

#include "data_url.hpp"

namespace quillet {

namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr size_t kKeyBytes = 2 + 8 + 32;        // algorithm, key id, Ed25519 public key
constexpr size_t kSignatureBytes = 2 + 8 + 64;  // algorithm, key id, Ed25519 signature

// Splits on '\n' and drops one trailing '\r' per line, so CRLF files read the same. Trailing empty
// lines are dropped, but empty lines in the middle are kept and count toward the line totals the
// parsers check.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        auto line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The text itself, or the text it encodes when it is the Base64 of a minisign file.
std::string unwrap_base64_file(std::string_view text) {
    auto trimmed = trim(text);
    if (trimmed.starts_with(kUntrustedPrefix)) return std::string(trimmed);
    auto decoded = decode_base64(trimmed);
    if (!decoded) return std::string(trimmed);
    std::string inner(decoded.value().begin(), decoded.value().end());
    return inner.starts_with(kUntrustedPrefix) ? inner : std::string(trimmed);
}

// sodium_init returns 0 on first success and 1 when libsodium is already initialised. Only a
// negative value is a failure, so it can be called before every verification.
Status sodium_ready() {
    if (sodium_init() < 0) return Error{"libsodium could not be initialised"};
    return ok_status();
}

}  // namespace

std::string key_id_text(const MinisignKeyId& id) {
    // minisign prints the id as a little-endian 64-bit number in hexadecimal, without leading zeros.
    uint64_t number = 0;
    // Reads the 8 bytes from last to first, so the first byte ends up lowest. Stored bytes CA 56
    // D0 2B AE 56 F2 40 give 40F256AE2BD056CA. {:X} prints uppercase without leading zeros.
    for (auto it = id.rbegin(); it != id.rend(); ++it) number = (number << 8) | *it;
    return fmt::format("{:X}", number);
}

namespace {

// libsodium is ready and the signature names the key's id.
Status ready_for(const MinisignKey& key, const MinisignSignature& signature) {
    if (auto ready = sodium_ready(); !ready) return ready;
    // The id check runs before any cryptography, so a signature from another key fails with both
    // ids named rather than as a bare mismatch.
    if (key.key_id != signature.key_id)
        return Error{
            fmt::format("signed with key {}, not with the trusted key {}", key_id_text(signature.key_id), key_id_text(key.key_id))};
    return ok_status();
}

}  // namespace

Result<MinisignKey> parse_minisign_key(std::string_view text) {
    std::string file = unwrap_base64_file(text);
    auto lines = lines_of(file);
    std::string_view key_line;
    // One line is the bare key line, and two lines are a comment followed by the key line. Any
    // other count is refused, and so is a single line that is itself a comment.
    if (lines.size() == 1 && !lines[0].starts_with(kUntrustedPrefix))
        key_line = lines[0];
    else if (lines.size() == 2 && lines[0].starts_with(kUntrustedPrefix))
        key_line = lines[1];
    else
        return Error{"not a minisign public key (expected a comment line and a key line)"};
    auto bytes = decode_base64(trim(key_line));
    if (!bytes) return Error{"not a minisign public key: " + bytes.error()};
    if (bytes.value().size() != kKeyBytes)
        return Error{fmt::format("not a minisign public key: {} bytes instead of {}", bytes.value().size(), kKeyBytes)};
    const auto& b = bytes.value();
    // The 42 decoded bytes are "Ed", the 8-byte id, then the 32-byte public key. The copy offsets
    // 2 and 10 follow that layout.
    if (b[0] != 'E' || b[1] != 'd') return Error{"not a minisign public key: unknown algorithm"};
    MinisignKey key;
    std::copy_n(b.begin() + 2, 8, key.key_id.begin());
    std::copy_n(b.begin() + 10, 32, key.public_key.begin());
    return key;
}

Result<MinisignSignature> parse_minisign_signature(std::string_view text) {
    std::string file = unwrap_base64_file(text);
    auto lines = lines_of(file);
    // The four lines are the untrusted comment, the Base64 of the 74-byte signature, the trusted
    // comment, and the Base64 of the 64-byte global signature.
    if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix))
        return Error{"malformed signature (expected the four lines of a minisign signature)"};
    auto sig = decode_base64(trim(lines[1]));
    if (!sig) return Error{"malformed signature: " + sig.error()};
    if (sig.value().size() != kSignatureBytes)
        return Error{fmt::format("malformed signature: {} bytes instead of {}", sig.value().size(), kSignatureBytes)};
    auto global = decode_base64(trim(lines[3]));
    if (!global) return Error{"malformed signature: " + global.error()};
    if (global.value().size() != 64) return Error{"malformed signature: the trusted comment's signature is not 64 bytes"};
    const auto& s = sig.value();
    MinisignSignature out;
    // Only these two algorithm tags are read. The flag later picks which bytes verify_minisign
    // checks.
    if (s[0] == 'E' && s[1] == 'd')
        out.prehashed = false;
    else if (s[0] == 'E' && s[1] == 'D')
        out.prehashed = true;
    else
        return Error{"malformed signature: unknown algorithm"};
    std::copy_n(s.begin() + 2, 8, out.key_id.begin());
    std::copy_n(s.begin() + 10, 64, out.signature.begin());
    // Keeps the comment without its prefix, byte for byte, because verify_trusted_comment checks
    // the global signature over exactly these bytes.
    out.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
    std::copy_n(global.value().begin(), 64, out.global_signature.begin());
    return out;
}

Status verify_trusted_comment(const MinisignKey& key, const MinisignSignature& signature) {
    if (auto usable = ready_for(key, signature); !usable) return usable;
    // The signed message is the 64 raw signature bytes followed by the comment text. For "quillet
    // 2.11.0 linux-x86_64" that is 64 + 27 = 91 bytes.
    std::string signed_comment(signature.signature.begin(), signature.signature.end());
    signed_comment += signature.trusted_comment;
    if (crypto_sign_verify_detached(signature.global_signature.data(), reinterpret_cast<const unsigned char*>(signed_comment.data()),
                                    signed_comment.size(), key.public_key.data()) != 0)
        return Error{"the trusted comment's signature does not match"};
    return ok_status();
}

Status verify_minisign(const MinisignKey& key, const MinisignSignature& signature, std::string_view data) {
    if (auto usable = ready_for(key, signature); !usable) return usable;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    int verified;
    if (signature.prehashed) {
        // crypto_generichash_BYTES_MAX is 64, which gives the BLAKE2b-512 digest that prehashed
        // signatures cover. The hash is unkeyed, so the key is null with length 0.
        std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
        crypto_generichash(hash.data(), hash.size(), bytes, data.size(), nullptr, 0);
        verified = crypto_sign_verify_detached(signature.signature.data(), hash.data(), hash.size(), key.public_key.data());
    } else {
        verified = crypto_sign_verify_detached(signature.signature.data(), bytes, data.size(), key.public_key.data());
    }
    if (verified != 0) return Error{"the signature does not match the file"};
    // After the file check passes, the trusted comment is checked too, so this one call vouches
    // for both.
    return verify_trusted_comment(key, signature);
}

}  // namespace quillet
