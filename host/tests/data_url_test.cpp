/*
 * Tests decode_base64 and decode_data_url. The decoder takes the standard alphabet, with or
 * without padding, and reports errors naming the offending symbol or padding with a zero-based
 * offset. A data URL decodes whatever follows its first comma, and a decoding error gets a prefix.
 * A 50,000,000-symbol payload decodes to its full size.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/data_url.hpp"

using namespace quillet;

namespace {

// Copies the bytes into a string, so results can be compared with literals holding raw bytes such
// as \xfb.
std::string text_of(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(Base64, DecodesWithAndWithoutPadding) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Unpadded input decodes the same as padded input: "QQ" and "QQ==" both give "A". "+/8="
    // checks the two non-alphanumeric symbols of the standard alphabet.
    for (auto c : {Case{"", ""}, Case{"QQ==", "A"}, Case{"QQ", "A"}, Case{"QUI=", "AB"}, Case{"QUI", "AB"}, Case{"QUJD", "ABC"},
                   Case{"aGVsbG8gd29ybGQ=", "hello world"}, Case{"+/8=", "\xfb\xff"}}) {
        auto r = decode_base64(c.in);
        ASSERT_TRUE(r.ok()) << c.in << ": " << r.error();
        EXPECT_EQ(text_of(r.value()), c.out) << c.in;
    }
}

TEST(Base64, NamesTheOffendingSymbolOrPadding) {
    struct Case {
        const char* in;
        const char* message;
    };
    // Several cases check specific rules. A symbol that cannot be printed is shown in hex: the
    // newline at offset 4 is 0x0A. Padding followed by more symbols fails on the first '=' as a
    // symbol. Five symbols leave one stray symbol, which cannot hold a byte. In "QR==", the low
    // bits of R that a single output byte cannot use are non-zero.
    for (auto c : {Case{"QU!D", "Invalid symbol '!', offset 2"}, Case{"QUJD\n", "Invalid symbol 0x0A, offset 4"},
                   Case{"QQ==QQ==", "Invalid symbol '=', offset 2"},
                   Case{"-_8=", "Invalid symbol '-', offset 0"},  // the URL-safe alphabet is not accepted
                   Case{"QUJDR", "Invalid input length 5"}, Case{"Q===", "Invalid padding at offset 1"},
                   Case{"QQ=", "Invalid padding at offset 2"}, Case{"QR==", "Invalid last symbol 'R', offset 1"}}) {
        auto r = decode_base64(c.in);
        ASSERT_FALSE(r.ok()) << c.in;
        EXPECT_EQ(r.error(), c.message) << c.in;
    }
}

TEST(DataUrl, OnlyThePartAfterTheFirstCommaIsRead) {
    struct Case {
        std::string url;
        std::string outcome;  // the decoded text, or the error
    };
    // Text without a comma, including the empty string, is not a data URL. Whatever precedes the
    // first comma is not checked, so ",QUJD" and a jpeg type both decode. A second comma belongs
    // to the payload, and offsets count from the payload's start.
    for (const auto& c : {Case{"abc", "Invalid data URL"}, Case{"", "Invalid data URL"}, Case{"data:image/png;base64,QUJD", "ABC"},
                          Case{"data:image/jpeg;base64,QUJD", "ABC"}, Case{",QUJD", "ABC"}, Case{"data:,", ""},
                          Case{"data:image/png;base64,QU,JD", "Failed to decode whiteboard image: Invalid symbol ',', offset 2"},
                          Case{"data:image/png;base64,Q$JD", "Failed to decode whiteboard image: Invalid symbol '$', offset 1"}}) {
        auto r = decode_data_url(c.url);
        EXPECT_EQ(r.ok() ? text_of(r.value()) : r.error(), c.outcome) << c.url;
    }
}

TEST(DataUrl, FiftyMegabytesDecode) {
    // Four symbols give three bytes, so 50,000,000 symbols give 37,500,000 bytes.
    std::string url = "data:image/png;base64," + std::string(50'000'000, 'A');
    auto r = decode_data_url(url);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value().size(), 37'500'000u);
}

}  // namespace
