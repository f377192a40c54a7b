/*
 * Checks that printable_text writes control characters, C1 and Unicode line separators, and bytes
 * that are not UTF-8 as escapes, while keeping backslashes and other text, and that clip_text and
 * quote_clipped apply the same escaping.
 */
#include "common/printable_text.hpp"

#include <gtest/gtest.h>

#include "core/text_clip.hpp"

using namespace quillet;

namespace {

TEST(PrintableText, ControlCharactersAreWrittenOutAndTheRestKept) {
    struct Case {
        std::string text;
        std::string printable;
    };
    for (const auto& c : std::vector<Case>{
             {"plain /home/me|quillet|--flag", "plain /home/me|quillet|--flag"},
             {"a\nINFO forged line", "a\\nINFO forged line"},
             {"cr\r tab\t", "cr\\r tab\\t"},
             {"\x1b[2Jred\x1b[0m", "\\x1b[2Jred\\x1b[0m"},
             {std::string("nul\0bell\a del\x7f", 14), "nul\\x00bell\\x07 del\\x7f"},
             {"C:\\Users\\me", "C:\\Users\\me"},                          // backslashes stay
             {"世界 café", "世界 café"},                                  // text in any script stays
             {"next\xc2\x85line", "next\\u{0085}line"},                   // C1 "next line"
             {"ls\xe2\x80\xa8ps\xe2\x80\xa9", "ls\\u{2028}ps\\u{2029}"},  // Unicode line and paragraph separators
             {"bad\xff\xc3", "bad\\xff\\xc3"},                            // bytes that are not UTF-8
         })
        EXPECT_EQ(printable_text(c.text), c.printable) << c.printable;
}

TEST(PrintableText, ClippedTextIsPrintableToo) {
    EXPECT_EQ(clip_text("x\ny"), "x\\ny");
    // Clipping keeps 4 bytes, adds ... and the original length: 70 a's and a newline are 71 bytes,
    // and the cut-off newline is never escaped.
    EXPECT_EQ(clip_text(std::string(70, 'a') + "\n", 4), "aaaa... (71 bytes)");
    // The limit counts raw bytes before escaping: the escape byte is one of the four kept, so only
    // three a's follow its \x1b.
    EXPECT_EQ(clip_text("\x1b" + std::string(70, 'a'), 4), "\\x1baaa... (71 bytes)");
    EXPECT_EQ(quote_clipped("a\nb"), "\"a\\nb\"");
}

}  // namespace
