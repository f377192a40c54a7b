// Journal records from views that are built to hurt: nested deeply enough to
// exhaust the stack, or to blow up the export.
#include <gtest/gtest.h>

#include "common/path_text.hpp"
#include "core/diagnostic_event.hpp"
#include "core/diagnostics.hpp"
#include "core/json_depth.hpp"
#include "platform/fake/fake_opener.hpp"
#include "platform/fake/fake_save_dialog.hpp"
#include "os_file_store.hpp"
#include "temp_dir.hpp"

using namespace quillet;
using nlohmann::json;

namespace {

// nested_array(3) gives "[[[0]]]"; the inner text sits inside depth pairs of brackets.
std::string nested_array(size_t depth, std::string_view inner = "0") {
    return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

// nested_object(2) gives {"k":{"k":0}}.
std::string nested_object(size_t depth) {
    std::string out;
    for (size_t i = 0; i < depth; ++i) out += R"({"k":)";
    return out + "0" + std::string(depth, '}');
}

// Wraps a detail in the append_diagnostic_event arguments; the export test also adds up these
// sizes as the journal's size.
std::string append_args(std::string_view detail) {
    return R"({"event":{"ts":1,"level":"info","category":"a","message":"b","detail":)" + std::string(detail) + "}}";
}

// Members are built in declaration order, so state, dialog, files and opener must stay above
// diagnostics, which is built from them. SetUp registers the commands so that tests reach
// Diagnostics through catalogue.dispatch, as a view's call would.
struct LimitsFixture : ::testing::Test {
    test_support::TempDir dir;
    AppState state;
    FakeSaveDialog dialog;
    std::unique_ptr<FileStore> files = test_support::make_os_file_store();
    RecordingOpener opener;
    Diagnostics diagnostics{DiagnosticsDeps{state, dialog, *files, opener, {"2.10.1", "linux", "x86_64", "Debian"}, std::nullopt}};
    CommandCatalogue catalogue;

    void SetUp() override { diagnostics.add_commands(catalogue); }
    Result<nlohmann::ordered_json> append(std::string_view detail) {
        return catalogue.dispatch("overlay", "append_diagnostic_event", append_args(detail));
    }
};

}  // namespace

TEST(JsonDepth, CountsBracketsOutsideStrings) {
    struct Case {
        const char* text;
        size_t depth;
    };
    // Depth counts brackets of both kinds, skipping any inside strings, including after escaped
    // quotes. In "]]]][[", the leading closing brackets do not push the count below zero, so the
    // two opening ones reach 2.
    const Case cases[] = {
        {"0", 0}, {"[]", 1}, {R"({"a":[1,{"b":[]}]})", 4}, {R"(["[[[[", "\"[[[", "\\"])", 1}, {R"({"k":"}}}}"})", 1}, {"]]]][[", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(json_text_depth(c.text), c.depth) << c.text;

    // Sixteen nested arrays are within a limit of 16 and seventeen are not; a scalar has depth 0.
    EXPECT_TRUE(json_depth_within(json::parse(nested_array(16)), 16));
    EXPECT_FALSE(json_depth_within(json::parse(nested_array(17)), 16));
    EXPECT_TRUE(json_depth_within(json("text"), 0));
}

TEST_F(LimitsFixture, DeeplyNestedDetailsAreRefusedAndTheJournalCarriesOn) {
    struct Case {
        const char* name;
        std::string detail;
        const char* error_part;
    };
    // The very deep details fail against the 64-level limit for the whole record. The last one
    // passes that limit but exceeds the detail's own limit of kMaxEventDetailDepth.
    const Case cases[] = {
        {"arrays 200,000 deep", nested_array(200'000), "nested more than 64 levels deep"},
        {"objects 200,000 deep", nested_object(200'000), "nested more than 64 levels deep"},
        {"arrays 40,000 deep inside a small record", nested_array(40'000), "nested more than 64 levels deep"},
        {"just past the detail's own limit", nested_array(kMaxEventDetailDepth + 1), "detail nests more than 16 levels deep"},
    };
    for (const auto& c : cases) {
        auto result = append(c.detail);
        ASSERT_FALSE(result) << c.name;
        EXPECT_NE(result.error().find(c.error_part), std::string::npos) << c.name << ": " << result.error();
    }
    // After all the refusals, a detail exactly at the limit is still accepted, and it is the only
    // journal entry, so the refused appends left nothing behind.
    ASSERT_TRUE(append(nested_array(kMaxEventDetailDepth)));
    auto entries = state.journal.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].detail, json::parse(nested_array(kMaxEventDetailDepth)));
}

TEST(DiagnosticEventLimits, DecodingMeasuresADeepValueWithoutRecursion) {
    json event = {{"ts", 1}, {"level", "info"}, {"category", "a"}, {"message", "b"}};
    // The decoder is handed an already parsed value 200,000 levels deep and must still report the
    // depth error.
    event["detail"] = json::parse(nested_array(200'000));  // nlohmann's own parser does not recurse
    auto decoded = decode_diagnostic_event(event);
    ASSERT_FALSE(decoded);
    EXPECT_NE(decoded.error().find("detail nests more than 16 levels deep"), std::string::npos) << decoded.error();
}

TEST_F(LimitsFixture, TheExportGrowsWithTheJournalNotWithHowDeeplyItNests) {
    // Each detail as deep and as large as allowed: 8,000 numbers at the bottom of 16 levels.
    std::string numbers = "0";
    for (int i = 1; i < 8000; ++i) numbers += ",0";
    // Fifteen outer levels around an array of 8,000 zeros make 16 levels, the most a detail may
    // have.
    auto detail = nested_array(kMaxEventDetailDepth - 1, "[" + numbers + "]");
    size_t journal_bytes = 0;
    for (int i = 0; i < 20; ++i) {
        auto appended = append(detail);
        ASSERT_TRUE(appended) << appended.error();
        journal_bytes += append_args(detail).size();
    }
    auto target = dir.path() / "export.json";
    // Setting the fake dialog's answer makes the export write to target.
    dialog.answer = std::optional<std::filesystem::path>(target);
    auto exported = catalogue.dispatch("settings", "export_diagnostics", "{}");
    ASSERT_TRUE(exported) << exported.error();

    auto text = test_support::read_text(target);
    // Indenting each of the 160,000 numbers up to 16 levels deep would far exceed this 64 KiB
    // allowance, so the details must be written without indentation.
    EXPECT_LT(text.size(), journal_bytes + 64 * 1024) << "beyond the journal: the configuration and a line for each key";
    auto written = json::parse(text);
    ASSERT_EQ(written["frontendEvents"].size(), 20u);
    EXPECT_EQ(written["frontendEvents"][19]["detail"], json::parse(detail));
    // The outer record still starts with two-space indentation.
    EXPECT_EQ(text.rfind("{\n  \"exportedAt\": ", 0), 0u) << "the record itself is still indented";
}
