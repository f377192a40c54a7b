/*
 * Tests read_json_strict and two position helpers. Valid documents must parse to the same value
 * nlohmann::json holds, and invalid ones must fail with a message ending in a 1-based line and
 * column. json_value_position and json_object_end_position take a JSON Pointer and return a
 * position suffix. They return empty text when the pointer reaches nothing or, for the object end,
 * reaches something that is not an object.
 */
#include <gtest/gtest.h>

#include "core/json_reader.hpp"

using namespace quillet;

TEST(JsonReader, AcceptsValidDocuments) {
    struct Case {
        const char* text;
        nlohmann::json value;
    };
    for (const auto& c : std::vector<Case>{
             {R"("a\u00e9\ud83d\ude00\n")", "a\xC3\xA9\xF0\x9F\x98\x80\n"},
             {" [1, -2, 3.5, 1e2, true, null] ", nlohmann::json::parse("[1, -2, 3.5, 100.0, true, null]")},
             {R"({"a/b": {"~": []}})", nlohmann::json{{"a/b", {{"~", nlohmann::json::array()}}}}},
             {"18446744073709551615", nlohmann::json(18446744073709551615ull)},
         }) {
        auto r = read_json_strict(c.text);
        ASSERT_TRUE(r.ok()) << c.text << ": " << r.error();
        EXPECT_EQ(r.value(), c.value) << c.text;
    }
}

TEST(JsonReader, RejectsWithPosition) {
    struct Case {
        std::string text;
        const char* error;
    };
    for (const auto& c : std::vector<Case>{
             {"", "EOF while parsing a value at line 1 column 1"},
             {"{\"a\": 1} x", "trailing characters at line 1 column 10"},
             {"{\n  \"a\": 1,\n  \"a\": 2\n}", "duplicate field `a` at line 3 column 3"},
             {"[01]", "invalid number at line 1 column 3"},
             {"\"\\ud800\"", "lone leading surrogate in hex escape at line 1 column 8"},
             {"\"tab\there\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 5"},
             {std::string(100000, '['), "recursion limit exceeded at line 1 column 129"},
             {"NaN", "expected value at line 1 column 1"},
         }) {
        auto r = read_json_strict(c.text);
        ASSERT_FALSE(r.ok()) << c.text.substr(0, 20);
        EXPECT_EQ(r.error(), c.error);
    }
}

TEST(JsonReader, FindsWhereValuesStartOnlyWhenAsked) {
    const char* text = "{\n  \"general\": {\n    \"theme\": \"x\",\n    \"a/b\": [1, {\"~k\": 2}]\n  }\n}";
    ASSERT_TRUE(read_json_strict(text).ok());
    struct Case {
        const char* pointer;
        const char* value_start;
        const char* object_end;
    };
    // ~1 stands for / and ~0 for ~, so "/general/a~1b/1/~0k" reaches the 2. A missing key, or a
    // step into a string, yields empty text for both helpers.
    for (auto c : {Case{"", " at line 1 column 1", " at line 6 column 1"}, Case{"/general", " at line 2 column 14", " at line 5 column 3"},
                   Case{"/general/theme", " at line 3 column 14", ""}, Case{"/general/a~1b/1/~0k", " at line 4 column 23", ""},
                   Case{"/general/a~1b/0", " at line 4 column 13", ""}, Case{"/missing", "", ""}, Case{"/general/theme/deeper", "", ""}}) {
        EXPECT_EQ(json_value_position(text, c.pointer), c.value_start) << c.pointer;
        EXPECT_EQ(json_object_end_position(text, c.pointer), c.object_end) << c.pointer;
    }
}

TEST(JsonReader, LongKeysAreShortenedInMessages) {
    std::string key(1000, 'k');
    auto r = read_json_strict("{\"" + key + "\": 1, \"" + key + "\": 2}");
    ASSERT_FALSE(r.ok());
    // Only the first 64 bytes of a key appear, followed by the full length. Column 1009 is the
    // second key's quote: a brace, a quote, 1000 key bytes and the six bytes of `": 1, ` come
    // before it.
    EXPECT_EQ(r.error(), "duplicate field `" + std::string(64, 'k') + "...` (1000 bytes) at line 1 column 1009");
}
