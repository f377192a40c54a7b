#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/path_text.hpp"
#include "folder_names.hpp"

using namespace quillet;
namespace fs = std::filesystem;

namespace {

// The standard library's own reading of UTF-8 (char8_t), correct on every system but throwing on bad input.
fs::path standard_path(std::string_view utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

constexpr bool kWideNames = sizeof(fs::path::value_type) == 2;

}  // namespace

TEST(PathText, NamesTravelAsUtf8BothWays) {
    for (const char* name : test_support::kFolderNames) {
        auto path = path_from_utf8(name);
        EXPECT_EQ(path.native(), standard_path(name).native()) << name;
        EXPECT_EQ(path_text(path), name);
        EXPECT_EQ(path_text(fs::path("base") / path / "config.json"), path_text(fs::path("base")) +
                                                                          static_cast<char>(fs::path::preferred_separator) + name +
                                                                          static_cast<char>(fs::path::preferred_separator) + "config.json");
    }
}

TEST(PathText, TextThatCannotBeConvertedNeverThrows) {
    // Bytes that are not UTF-8: kept as they are where paths are bytes, U+FFFD for each bad byte
    // where paths are UTF-16.
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        const char* what;
        std::string bytes;
        std::string wide_text;
    };
    for (const auto& c : std::vector<Case>{
             {"a stray byte", "a\xFF", "a" + r},
             {"an overlong slash", "\xC0\xAF", r + r},
             {"an encoded surrogate", "\xED\xA0\x80z", r + r + r + "z"},
             {"a cut sequence", "\xE8\xAE", r + r},
             {"past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
         }) {
        EXPECT_EQ(path_text(path_from_utf8(c.bytes)), kWideNames ? c.wide_text : c.bytes) << c.what;
    }
    if constexpr (kWideNames) {
        // A lone surrogate, which NTFS names may hold.
        fs::path::string_type native{static_cast<fs::path::value_type>('a'), static_cast<fs::path::value_type>(0xD800)};
        EXPECT_EQ(path_text(fs::path(native)), "a" + r);
    }
}
