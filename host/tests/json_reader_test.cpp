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
        EXPECT_EQ(r.value().value, c.value) << c.text;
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

TEST(JsonReader, RemembersWhereValuesStart) {
    auto r = read_json_strict("{\n  \"general\": {\n    \"theme\": \"x\"\n  }\n}");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value().positions.at_value("/general/theme"), " at line 3 column 14");
    EXPECT_EQ(r.value().positions.at_object_end("/general"), " at line 4 column 3");
    EXPECT_EQ(r.value().positions.at_value("/missing"), "");
}
