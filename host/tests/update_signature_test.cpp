// Minisign keys and signatures made by the minisign tool at test time.

#include <gtest/gtest.h>

#include "core/update_signature.hpp"
#include "minisign_keys.hpp"

namespace quillet {
namespace {

using test_support::MinisignKeys;

const std::string kPackage = "#!/bin/sh\necho 'Quillet 2.11.0'\n";

// A failed EXPECT does not stop the test and value() is still taken, so this relies on the key
// file parsing.
MinisignKey key_of(const MinisignKeys& keys) {
    auto key = parse_minisign_key(keys.public_key_file());
    EXPECT_TRUE(key.ok()) << key.error();
    return key.value();
}

// A signature that fails to parse returns its parse error directly, before any key is read.
Status verify(const MinisignKeys& keys, const std::string& signature_text, const std::string& data) {
    auto signature = parse_minisign_signature(signature_text);
    if (!signature) return Error{signature.error()};
    return verify_minisign(key_of(keys), signature.value(), data);
}

class MinisignTest : public ::testing::Test {
protected:
    // The ASSERT in SetUp stops each test before its body when the minisign tool could not make
    // keys.
    void SetUp() override { ASSERT_TRUE(keys.ok()) << "minisign could not make a key pair"; }
    MinisignKeys keys;
};

TEST_F(MinisignTest, KeyTextsInEveryWrittenFormNameTheSameKey) {
    std::string file = keys.public_key_file();
    // Drops the comment line, leaving only the key line.
    std::string key_line = file.substr(file.find('\n') + 1);
    std::string wrapped = MinisignKeys::base64(file);
    auto expected = key_of(keys);
    // Four spellings are tried: the whole file, the key line alone, the file in Base64, and that
    // Base64 with leading spaces and a trailing newline.
    for (const std::string& text : {file, key_line, wrapped, "  " + wrapped + "\n"}) {
        auto key = parse_minisign_key(text);
        ASSERT_TRUE(key.ok()) << text << ": " << key.error();
        EXPECT_EQ(key.value().key_id, expected.key_id);
        EXPECT_EQ(key.value().public_key, expected.public_key);
    }
    // The comment line names the id the way key_id_text writes it (ids with leading zeros included).
    EXPECT_TRUE(file.starts_with("untrusted comment: minisign public key " + key_id_text(expected.key_id) + "\n")) << file;
    // The expected text gives the eight id bytes from last to first in upper-case hex without the
    // leading zero of 0x04, so it has 15 characters.
    EXPECT_EQ(key_id_text({0xA3, 0x4E, 0x26, 0xF5, 0xE2, 0xAC, 0xA9, 0x04}), "4A9ACE2F5264EA3");
}

TEST_F(MinisignTest, BothSignatureFormsVerifyAndRejectATamperedFile) {
    for (bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "legacy" : "prehashed");
        // The prehashed flag read back must be the opposite of legacy, so both signature kinds are
        // parsed and verified.
        std::string signature = keys.sign(kPackage, legacy);
        ASSERT_FALSE(signature.empty());
        auto parsed = parse_minisign_signature(signature);
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        EXPECT_EQ(parsed.value().prehashed, !legacy);
        // With no comment passed to sign, the trusted comment comes out as "release".
        EXPECT_EQ(parsed.value().trusted_comment, "release");
        EXPECT_TRUE(verify(keys, signature, kPackage).ok());
        // Base64 of the whole signature file is accepted as well as its text.
        EXPECT_TRUE(verify(keys, MinisignKeys::base64(signature), kPackage).ok()) << "Base64 of the .minisig file";

        std::string tampered = kPackage;
        // Flips the lowest bit of the fourth byte, a one-bit change.
        tampered[3] ^= 1;
        // A one-bit change, one byte dropped, one byte added and an empty file all give the same
        // mismatch message.
        for (const std::string& data : {tampered, kPackage.substr(0, kPackage.size() - 1), kPackage + "x", std::string()}) {
            auto result = verify(keys, signature, data);
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error(), "the signature does not match the file");
        }
    }
}

TEST_F(MinisignTest, ASignatureFromAnotherKeyIsRefusedByKeyId) {
    MinisignKeys other;
    ASSERT_TRUE(other.ok());
    auto signature = parse_minisign_signature(other.sign(kPackage));
    ASSERT_TRUE(signature.ok());
    // The key id is compared before the signature, and a foreign id gets an error naming both ids.
    auto result = verify_minisign(key_of(keys), signature.value(), kPackage);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "signed with key " + key_id_text(signature.value().key_id) + ", not with the trusted key " +
                                  key_id_text(key_of(keys).key_id));

    // The same signature presented under the trusted key's id still fails on the signature itself.
    signature.value().key_id = key_of(keys).key_id;
    // With the id forced to match, the check over the data itself fails, because the bytes were
    // signed by the other key.
    result = verify_minisign(key_of(keys), signature.value(), kPackage);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "the signature does not match the file");
}

TEST_F(MinisignTest, AnEditedTrustedCommentIsRefused) {
    std::string signature = keys.sign(kPackage, false, "timestamp:1 file:quillet version:2.11.0");
    auto pos = signature.find("version:2.11.0");
    ASSERT_NE(pos, std::string::npos);
    // The replacement is also 14 characters, so the line layout stays intact and only the
    // comment's own signature can catch the edit.
    signature.replace(pos, 14, "version:9.99.0");
    auto result = verify(keys, signature, kPackage);
    ASSERT_FALSE(result.ok());
    // The file signature still matches; only the second signature, which covers the comment,
    // fails.
    EXPECT_EQ(result.error(), "the trusted comment's signature does not match");
}

TEST_F(MinisignTest, MalformedSignaturesAreRefusedWithTheReason) {
    std::string good = keys.sign(kPackage);
    // Returns line n, counted from zero, without its newline, by skipping n newlines from the
    // start.
    auto line = [&](int n) {
        size_t start = 0;
        for (int i = 0; i < n; ++i) start = good.find('\n', start) + 1;
        return good.substr(start, good.find('\n', start) - start);
    };
    struct Case {
        std::string name, text, error;
    };
    std::string sig_line = line(1);
    std::string wrong_alg = sig_line;
    wrong_alg[1] = 'X';  // "RX..." decodes to another algorithm name
    const Case cases[] = {
        {"empty", "", "malformed signature (expected the four lines of a minisign signature)"},
        {"not minisign", "hello\nworld\n", "malformed signature (expected the four lines of a minisign signature)"},
        {"three lines", line(0) + "\n" + sig_line + "\n" + line(2) + "\n",
         "malformed signature (expected the four lines of a minisign signature)"},
        {"no trusted comment", line(0) + "\n" + sig_line + "\nrelease\n" + line(3) + "\n",
         "malformed signature (expected the four lines of a minisign signature)"},
        {"broken base64", line(0) + "\n" + sig_line.substr(0, 10) + "!" + sig_line.substr(11) + "\n" + line(2) + "\n" + line(3) + "\n",
         "malformed signature: Invalid symbol '!', offset 10"},
        {"short signature", line(0) + "\n" + sig_line.substr(0, 96) + "\n" + line(2) + "\n" + line(3) + "\n",
         "malformed signature: 72 bytes instead of 74"},
        {"unknown algorithm", line(0) + "\n" + wrong_alg + "\n" + line(2) + "\n" + line(3) + "\n",
         "malformed signature: unknown algorithm"},
        {"short comment signature", line(0) + "\n" + sig_line + "\n" + line(2) + "\n" + line(3).substr(0, 84) + "\n",
         "malformed signature: the trusted comment's signature is not 64 bytes"},
    };
    for (const auto& c : cases) {
        auto parsed = parse_minisign_signature(c.text);
        ASSERT_FALSE(parsed.ok()) << c.name;
        EXPECT_EQ(parsed.error(), c.error) << c.name;
    }
}

TEST(MinisignKey, MalformedKeysAreRefused) {
    struct Case {
        std::string text, error;
    };
    // 52 Base64 characters decode to 52 / 4 × 3 = 39 bytes, three short of 42. A Base64 error
    // gives the bad symbol's offset counted from zero.
    const Case cases[] = {
        {"", "not a minisign public key (expected a comment line and a key line)"},
        {"untrusted comment: x\nRWTKVtArrlbyQHGoGGbhtnukE/BFLio7IlGXKE+zE6YphBCyroXa2pga\nextra\n",
         "not a minisign public key (expected a comment line and a key line)"},
        {"RWTKVtArrlbyQHGoGGbhtnukE/BFLio7IlGXKE+zE6YphBCyroXa", "not a minisign public key: 39 bytes instead of 42"},
        {"RWT*VtArrlbyQHGoGGbhtnukE/BFLio7IlGXKE+zE6YphBCyroXa2pga", "not a minisign public key: Invalid symbol '*', offset 3"},
        // "RUTK...": the algorithm bytes read "ED", which no key carries.
        {"RUTKVtArrlbyQHGoGGbhtnukE/BFLio7IlGXKE+zE6YphBCyroXa2pga", "not a minisign public key: unknown algorithm"},
    };
    for (const auto& c : cases) {
        auto key = parse_minisign_key(c.text);
        ASSERT_FALSE(key.ok()) << c.text;
        EXPECT_EQ(key.error(), c.error) << c.text;
    }
}

}  // namespace
}  // namespace quillet
