/*
 * Tests the config record's text handling: parsing, normalisation, writing, and decoding single
 * fields. parse_app_config returns a Result whose error is the whole message with a line and
 * column. normalise_general changes general values, and a save runs it. normalise_loaded also
 * replaces the legacy penetration shortcut, which normalise_general leaves alone. config_file_text
 * gives the indented file form and config_compact_text a one-line form. JSON fixtures shared with
 * the views tie the host's default record, normalisation and width steps to the same cases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "core/config.hpp"

using namespace quillet;

namespace {

// Holds only the two shortcuts a file must have; togglePenetration is left out so its default
// applies.
const char* kShortcuts = R"("shortcuts": {"toggleDrawing": "Ctrl+Shift+D", "clearDrawing": "Ctrl+Shift+C"})";

// On a parse failure, records a test failure with the error text and returns a default-constructed
// AppConfig, so the calling test can still run its remaining checks.
AppConfig parse_ok(const std::string& text) {
    auto r = parse_app_config(text);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
    return r.ok() ? r.value() : AppConfig{};
}

// The general object starts on line 2, column 12.
std::string with_general(const std::string& general) { return std::string("{") + kShortcuts + ",\n\"general\": " + general + "}"; }

// A fixture shared with the views' tests.
nlohmann::json read_fixture(const std::string& name) {
    // The directory macro and "/" are string literals joined at compile time; the name is appended
    // at run time.
    std::ifstream file(std::string(QUILLET_FIXTURES_DIR "/") + name, std::ios::binary);
    EXPECT_TRUE(file) << name << " missing";
    return nlohmann::json::parse(file);
}

// Used to build runs of multi-byte UTF-8 sequences, which a single-char std::string constructor
// cannot repeat.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

}  // namespace

// With "general" present but empty, each key takes its own per-field default.
// whiteboard_preserve_drawings is false here, while the default record used when general is absent
// (next test) has it true.
TEST(ConfigParse, EmptyGeneralTakesEveryMissingKeyDefault) {
    auto c = parse_ok(with_general("{}"));
    normalise_loaded(c);
    EXPECT_EQ(c.general.drag_mode, DragMode::Off);
    EXPECT_FALSE(c.general.whiteboard_preserve_drawings);
    EXPECT_EQ(c.general.line_widths, (LineWidthsConfig{3, 3, 3, 3}));
    EXPECT_EQ(c.general.angle_snap_step, 15.0);
    EXPECT_EQ(c.general.stroke_smoothing, StrokeSmoothing::Standard);
    EXPECT_EQ(c.general.theme, ThemePreference::Dark);
    EXPECT_TRUE(c.general.auto_start);
    // kShortcuts has no togglePenetration, so it takes Ctrl+Shift+X.
    EXPECT_EQ(c.shortcuts.toggle_penetration, "Ctrl+Shift+X");
}

// Without a general key, the whole general record is default_general(), not the per-key defaults.
// whiteboard_preserve_drawings is the visible difference.
TEST(ConfigParse, MissingGeneralIsTheDefaultRecord) {
    auto c = parse_ok(std::string("{") + kShortcuts + "}");
    EXPECT_EQ(c.general, default_general());
    EXPECT_TRUE(c.general.whiteboard_preserve_drawings);
    EXPECT_EQ(c.general.drag_mode, DragMode::Off);
}

// Extra keys are skipped without error at the top level, in shortcuts, in general and inside the
// nested lineWidths.
TEST(ConfigParse, UnknownKeysAreIgnoredAtEveryLevel) {
    auto c = parse_ok(R"({"extra": 1, "shortcuts": {"toggleDrawing": "A", "clearDrawing": "B", "x": []},
        "general": {"future": {"a": 1}, "lineWidths": {"stroke": 5, "glow": 2}}})");
    EXPECT_EQ(c.shortcuts.toggle_drawing, "A");
    EXPECT_EQ(c.general.line_widths.stroke, 5u);
}

struct BadFile {
    const char* name;
    std::string text;
    std::string message;  // the whole error text
};

// The name field of each BadFile becomes the generated test's name through the lambda at the end
// of the instantiation.
class ConfigParseRejects : public ::testing::TestWithParam<BadFile> {};

TEST_P(ConfigParseRejects, WithPositionedMessage) {
    auto r = parse_app_config(GetParam().text);
    ASSERT_FALSE(r.ok());
    // The whole error string is compared, so both the wording and the position must match exactly.
    EXPECT_EQ(r.error(), GetParam().message);
}

// Columns are 1-based. They point at the first character of a bad value, at the opening quote of a
// repeated key, or at the closing brace of an object lacking a field. For unknown_theme, general's
// brace is at column 12 and {"theme": takes ten characters, so "blue" starts at 22. For
// missing_clear, the inner object closes at column 36. A syntax error at end of input points one
// past the last character: the 14-character text gives column 15. In long_utf8_theme, "a" plus 50
// two-byte characters is 101 bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, ConfigParseRejects,
    ::testing::Values(
        BadFile{"unknown_theme", with_general("{\"theme\": \"blue\"}"),
                "unknown variant `blue`, expected one of `dark`, `light` or `system` at line 2 column 22"},
        BadFile{"string_for_number", with_general("{\"angleSnapStep\": \"15\"}"),
                "invalid type: string \"15\", expected f64 at line 2 column 30"},
        BadFile{"fraction_width", with_general("{\"lineWidths\": {\"stroke\": 2.5}}"),
                "invalid type: floating point `2.5`, expected u32 at line 2 column 38"},
        BadFile{"negative_width", with_general("{\"lineWidths\": {\"text\": -1}}"),
                "invalid value: integer `-1`, expected u32 at line 2 column 36"},
        BadFile{"repeated_key", "{\n  \"shortcuts\": {\"toggleDrawing\": \"A\", \"clearDrawing\": \"B\"},\n  \"shortcuts\": {}\n}",
                "duplicate field `shortcuts` at line 3 column 3"},
        BadFile{"missing_shortcuts", "{\n  \"general\": {}\n}", "missing field `shortcuts` at line 3 column 1"},
        BadFile{"missing_clear", "{\"shortcuts\": {\"toggleDrawing\": \"A\"}}", "missing field `clearDrawing` at line 1 column 36"},
        BadFile{"bool_as_string", with_general("{\"autoStart\": \"yes\"}"),
                "invalid type: string \"yes\", expected a boolean at line 2 column 26"},
        BadFile{"syntax", "{\"shortcuts\": ", "EOF while parsing a value at line 1 column 15"},
        BadFile{"trailing_comma", "{\"a\": 1,}", "trailing comma at line 1 column 9"},
        BadFile{"not_object", "[]", "invalid type: sequence, expected struct AppConfig at line 1 column 1"},
        // Long values are quoted by their head and length only.
        BadFile{"long_theme", with_general("{\"theme\": \"" + std::string(5000, 'b') + "\"}"),
                "unknown variant `" + std::string(64, 'b') +
                    "...` (5000 bytes), expected one of `dark`, `light` or `system` at line 2 column 22"},
        BadFile{"long_string_for_bool", with_general("{\"autoStart\": \"" + std::string(300, 'y') + "\"}"),
                "invalid type: string \"" + std::string(64, 'y') + "...\" (300 bytes), expected a boolean at line 2 column 26"},
        // Cut at a character boundary: "a" and 31 two-byte characters make 63 bytes.
        BadFile{"long_utf8_theme", with_general("{\"theme\": \"a" + repeat("\xC3\xA9", 50) + "\"}"),
                "unknown variant `a" + repeat("\xC3\xA9", 31) +
                    "...` (101 bytes), expected one of `dark`, `light` or `system` at line 2 column 22"}),
    [](const auto& info) { return std::string(info.param.name); });

// The cases the views' reading rules share, and the legacy records only the
// host reads: each general record, parsed and normalised, is written as the
// fixture says.
TEST(ConfigNormalise, SharedCases) {
    // config-normalisation.json gives cases and legacy_cases; default-config.json is the full
    // default file each case starts from.
    auto fixture = read_fixture("config-normalisation.json");
    auto defaults = read_fixture("default-config.json");
    ASSERT_FALSE(fixture["cases"].empty());
    ASSERT_FALSE(fixture["legacy_cases"].empty());
    // The legacy cases are appended to the shared ones so that both sets go through the same loop.
    auto cases = fixture["cases"];
    cases.insert(cases.end(), fixture["legacy_cases"].begin(), fixture["legacy_cases"].end());
    for (const auto& c : cases) {
        auto file = defaults;
        auto expected = defaults["general"];
        // json::update replaces whole top-level keys: a case giving lineWidths replaces that
        // object rather than merging into it. "given" and "normalised" therefore list only the
        // keys a case changes.
        file["general"].update(c["given"]);
        expected.update(c["normalised"]);
        auto parsed = parse_ok(file.dump());
        normalise_general(parsed.general);
        // The general record is read back from the compact text, so the check covers what would be
        // written, not just the in-memory values.
        EXPECT_EQ(nlohmann::json::parse(config_compact_text(parsed))["general"], expected) << c["case"];
    }
}

// Values a JSON file cannot hold; a view never sees them either.
TEST(ConfigNormalise, NonFiniteSnapStepIsTheDefault) {
    // NaN compares unequal to everything, so the exact 15.0 check also shows that a NaN input is
    // replaced, not kept.
    for (double in : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), std::nan("")}) {
        GeneralConfig g;
        g.angle_snap_step = in;
        normalise_general(g);
        EXPECT_EQ(g.angle_snap_step, 15.0) << in;
    }
}

TEST(ConfigNormalise, WidthsSnapToTheSharedSteps) {
    auto fixture = read_fixture("width-steps.json");
    auto steps = fixture["steps"].get<std::vector<uint32_t>>();
    auto fallback = fixture["default"].get<uint32_t>();
    ASSERT_FALSE(steps.empty());
    // Every default width equals the fixture's fallback value.
    EXPECT_EQ(default_general().line_widths, (LineWidthsConfig{fallback, fallback, fallback, fallback}));
    // Checks every width from 0 through one past the largest step. A listed step maps to itself,
    // and any other value, including 0 and steps.back() + 1, maps to the fallback.
    for (uint32_t w = 0; w <= steps.back() + 1; ++w) {
        bool is_step = std::ranges::find(steps, w) != steps.end();
        EXPECT_EQ(snap_line_width(w), is_step ? w : fallback) << w;
    }
    // The largest uint32_t value also maps to the fallback, not to a nearby step.
    EXPECT_EQ(snap_line_width(4294967295u), fallback);
}

// The host derives a drag mode from the modifier flag alone too (a view reads
// such a record as "off", but only ever gets records the host normalised), and
// the legacy keys are never written back.
TEST(ConfigNormalise, LegacyDragFlagsAreInputsOnly) {
    // Only the legacy dragRequiresModifier is set, with no dragMode. After normalise_loaded, the
    // mode is Modifier and both legacy flags are cleared.
    auto c = parse_ok(with_general(R"({"dragRequiresModifier": true})"));
    normalise_loaded(c);
    EXPECT_EQ(c.general.drag_mode, DragMode::Modifier);
    EXPECT_FALSE(c.general.enable_dragging);
    EXPECT_FALSE(c.general.drag_requires_modifier);
    // Neither legacy key appears anywhere in the written file text.
    auto text = config_file_text(c);
    EXPECT_EQ(text.find("enableDragging"), std::string::npos);
    EXPECT_EQ(text.find("dragRequiresModifier"), std::string::npos);
}

TEST(ConfigNormalise, LegacyPenetrationShortcutOnlyAtLoad) {
    auto c = parse_ok(R"({"shortcuts": {"toggleDrawing": "A", "clearDrawing": "B", "togglePenetration": "Ctrl+Shift+P"}})");
    AppConfig saved = c;
    normalise_general(saved.general);  // what a save runs
    // normalise_general keeps the legacy Ctrl+Shift+P; only normalise_loaded replaces it.
    EXPECT_EQ(saved.shortcuts.toggle_penetration, "Ctrl+Shift+P");
    normalise_loaded(c);
    EXPECT_EQ(c.shortcuts.toggle_penetration, "Ctrl+Shift+X");
}

TEST(ConfigWrite, DeclarationOrderAndForms) {
    AppConfig c = default_config();
    // The locale is set so it appears in the key order; without a value it is not written at all
    // (checked at the end).
    c.general.locale = "zh-CN";
    auto text = config_file_text(c);
    const char* keys[] = {"\"shortcuts\"",
                          "\"toggleDrawing\"",
                          "\"clearDrawing\"",
                          "\"togglePenetration\"",
                          "\"general\"",
                          "\"dragMode\"",
                          "\"locale\"",
                          "\"preserveDrawings\"",
                          "\"whiteboardPreserveDrawings\"",
                          "\"angleSnapStep\"",
                          "\"toolbarVisibility\"",
                          "\"defaultEntryMode\"",
                          "\"eraserMode\"",
                          "\"penCursorStyle\"",
                          "\"crosshairCursorStyle\"",
                          "\"strokeSmoothing\"",
                          "\"lineWidths\"",
                          "\"stroke\"",
                          "\"highlighter\"",
                          "\"eraser\"",
                          "\"text\"",
                          "\"autoStart\"",
                          "\"theme\""};
    // Each key is searched for from where the previous one was found, so a key written before its
    // listed predecessor is not found and fails the assert. No other listed key contains "stroke"
    // with its closing quote.
    size_t at = 0;
    for (auto* k : keys) {
        auto found = text.find(k, at);
        ASSERT_NE(found, std::string::npos) << k;
        at = found;
    }
    // A whole-number double is written with a ".0".
    EXPECT_NE(text.find("\"angleSnapStep\": 15.0"), std::string::npos);
    // Two-space indentation per level, with dragMode as the first key of general.
    EXPECT_NE(text.find("\n  \"general\": {\n    \"dragMode\": \"off\""), std::string::npos);
    EXPECT_EQ(config_compact_text(c).find('\n'), std::string::npos);
    c.general.locale.reset();
    EXPECT_EQ(config_file_text(c).find("locale"), std::string::npos);
}

// Every field differs from the default record, so an encoder or a decoder
// that drops, fixes or swaps any one of them fails here.
TEST(ConfigWrite, EveryFieldRoundTrips) {
    // Every field, shortcuts included, is set to a non-default value; the public key string is
    // only compared, never interpreted.
    AppConfig c = default_config();
    c.shortcuts = {"Alt+F1", "Alt+F2", "Alt+F3"};
    auto& g = c.general;
    g.drag_mode = DragMode::Modifier;
    g.locale = "zh-CN";
    g.preserve_drawings = true;
    g.whiteboard_preserve_drawings = false;
    g.angle_snap_step = 22.5;
    g.toolbar_visibility = ToolbarVisibility::Always;
    g.default_entry_mode = EntryMode::Whiteboard;
    g.eraser_mode = EraserMode::Object;
    g.pen_cursor_style = PenCursorStyle::Dot;
    g.crosshair_cursor_style = CrosshairCursorStyle::Dot;
    g.stroke_smoothing = StrokeSmoothing::Strong;
    g.line_widths = {1, 2, 5, 8};
    g.auto_start = false;
    g.theme = ThemePreference::Light;
    g.gnome_shortcuts = true;
    g.update_public_key = "RWTKVtArrlbyQHGoGGbhtnukE/BFLio7IlGXKE+zE6YphBCyroXa2pga";

    auto text = config_file_text(c);
    // Parsing the written text must give back the same record.
    EXPECT_EQ(parse_ok(text), c);
    // flatten turns each leaf into a JSON-pointer key, such as /general/lineWidths/stroke, so
    // every default leaf can be looked up in the written record.
    auto written = nlohmann::json::parse(text).flatten();
    auto defaults = nlohmann::json::parse(config_file_text(default_config())).flatten();
    for (const auto& [key, value] : defaults.items()) {
        ASSERT_TRUE(written.contains(key)) << key;
        EXPECT_NE(written[key], value) << key << " keeps its default";
    }
}

// The written text must match the fixture byte for byte, including whitespace, key order and any
// final newline.
TEST(ConfigWrite, DefaultRecordIsTheSharedFixture) {
    std::ifstream file(QUILLET_FIXTURES_DIR "/default-config.json", std::ios::binary);
    ASSERT_TRUE(file) << "fixture missing";
    std::string fixture{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(config_file_text(default_config()), fixture);
    EXPECT_EQ(parse_ok(fixture), default_config());
}

// decode_general starts from an empty object and leaves the optional drag_mode and locale unset.
// Its errors have no line or column, because there is no text to point into.
TEST(ConfigDecode, CommandArgumentsUseFieldDefaults) {
    auto g = decode_general(nlohmann::json::object());
    ASSERT_TRUE(g.ok());
    EXPECT_FALSE(g.value().drag_mode.has_value());
    EXPECT_FALSE(g.value().locale.has_value());
    auto bad = decode_general(nlohmann::json{{"eraserMode", "pixel"}});
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "unknown variant `pixel`, expected one of `stroke` or `object`");
    auto not_obj = decode_line_widths(nlohmann::json("3"));
    ASSERT_FALSE(not_obj.ok());
    EXPECT_EQ(not_obj.error(), "invalid type: string \"3\", expected struct LineWidthsConfig");
}
