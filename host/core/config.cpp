/*
 * Describes each configuration record with a json_fields table built once, and routes defaults,
 * reading, writing, single-field setting and normalisation through those tables. parse_app_config
 * parses the text strictly, then reads the AppConfig table with the source text so errors carry
 * positions. The decode_ functions read already parsed values with no positions. normalise_general
 * runs the tables' normalisers, derives drag_mode from the legacy flags and clears them.
 * normalise_loaded additionally replaces the old penetration shortcut.
 */
#include "config.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "json_fields.hpp"
#include "json_reader.hpp"

namespace quillet {

namespace {

namespace jf = json_fields;

constexpr double kDefaultSnapStep = 15.0;
constexpr double kMinSnapStep = 1.0;
constexpr double kMaxSnapStep = 90.0;
// The line width steps the views offer, and the step any other width becomes.
constexpr std::array<uint32_t, 5> kLineWidthSteps{1, 2, 3, 5, 8};
constexpr uint32_t kDefaultLineWidth = 3;
// A loaded file still holding this shortcut is moved to kDefaultPenetrationShortcut by
// normalise_loaded.
constexpr std::string_view kLegacyPenetrationShortcut = "Ctrl+Shift+P";
constexpr const char* kDefaultPenetrationShortcut = "Ctrl+Shift+X";

constexpr auto kDragModes = jf::enumeration<DragMode>("off", "hover", "modifier");
constexpr auto kToolbarVisibilities = jf::enumeration<ToolbarVisibility>("space", "always");
constexpr auto kEntryModes = jf::enumeration<EntryMode>("screen", "whiteboard");
constexpr auto kEraserModes = jf::enumeration<EraserMode>("stroke", "object");
constexpr auto kPenCursorStyles = jf::enumeration<PenCursorStyle>("pen", "dot");
constexpr auto kCrosshairCursorStyles = jf::enumeration<CrosshairCursorStyle>("crosshair", "dot");
constexpr auto kStrokeSmoothings = jf::enumeration<StrokeSmoothing>("off", "standard", "strong");
constexpr auto kThemes = jf::enumeration<ThemePreference>("dark", "light", "system");

void snap_angle_step(double& step) {
    // Examples: 0.5 becomes 15, 90 is kept, and NaN or infinity becomes 15.
    if (!std::isfinite(step) || step < kMinSnapStep || step > kMaxSnapStep) step = kDefaultSnapStep;
}

// Adapts snap_line_width to the in-place form a table normaliser takes.
void snap_width(uint32_t& width) { width = snap_line_width(width); }

// The tables: one line per field, in the order the file is written. The
// fourth argument is the default; missing_as() gives a different value for a
// key missing from a present object.
const auto& line_widths_table() {
    using W = LineWidthsConfig;
    // A function-local static, so the table is built on first use, once, with thread-safe
    // initialisation.
    static const auto table =
        jf::table<W>("LineWidthsConfig", jf::field("stroke", &W::stroke, jf::U32{}, kDefaultLineWidth).normalised_by(snap_width),
                     jf::field("highlighter", &W::highlighter, jf::U32{}, kDefaultLineWidth).normalised_by(snap_width),
                     jf::field("eraser", &W::eraser, jf::U32{}, kDefaultLineWidth).normalised_by(snap_width),
                     jf::field("text", &W::text, jf::U32{}, kDefaultLineWidth).normalised_by(snap_width));
    return table;
}

const auto& shortcuts_table() {
    using S = Shortcuts;
    // toggleDrawing and clearDrawing must be present; a missing togglePenetration takes the
    // default shortcut.
    static const auto table =
        jf::table<S>("Shortcuts", jf::field("toggleDrawing", &S::toggle_drawing, jf::String{}, "Ctrl+Shift+D").required(),
                     jf::field("clearDrawing", &S::clear_drawing, jf::String{}, "Ctrl+Shift+C").required(),
                     jf::field("togglePenetration", &S::toggle_penetration, jf::String{}, kDefaultPenetrationShortcut));
    return table;
}

const auto& general_table() {
    using G = GeneralConfig;
    // A dragMode missing from a present object stays unset so normalise_general can derive it. A
    // missing whiteboardPreserveDrawings reads false inside a present object but true when
    // `general` itself is absent. updatePublicKey is only_in_file, and it and locale are left out
    // of the output when unset.
    static const auto table = jf::table<G>(
        "GeneralConfig",
        // Unset in a present object: normalisation derives it from the legacy flags.
        jf::field("dragMode", &G::drag_mode, jf::nullable(kDragModes), DragMode::Off).missing_as(std::nullopt),
        jf::field("enableDragging", &G::enable_dragging, jf::Bool{}, false).read_only(),
        jf::field("dragRequiresModifier", &G::drag_requires_modifier, jf::Bool{}, false).read_only(),
        jf::field("locale", &G::locale, jf::nullable(jf::String{}), std::nullopt).omitted_when_unset(),
        jf::field("preserveDrawings", &G::preserve_drawings, jf::Bool{}, false),
        jf::field("whiteboardPreserveDrawings", &G::whiteboard_preserve_drawings, jf::Bool{}, true).missing_as(false),
        jf::field("angleSnapStep", &G::angle_snap_step, jf::Number{}, kDefaultSnapStep).normalised_by(snap_angle_step),
        jf::field("toolbarVisibility", &G::toolbar_visibility, kToolbarVisibilities, ToolbarVisibility::Space),
        jf::field("defaultEntryMode", &G::default_entry_mode, kEntryModes, EntryMode::Screen),
        jf::field("eraserMode", &G::eraser_mode, kEraserModes, EraserMode::Stroke),
        jf::field("penCursorStyle", &G::pen_cursor_style, kPenCursorStyles, PenCursorStyle::Pen),
        jf::field("crosshairCursorStyle", &G::crosshair_cursor_style, kCrosshairCursorStyles, CrosshairCursorStyle::Crosshair),
        jf::field("strokeSmoothing", &G::stroke_smoothing, kStrokeSmoothings, StrokeSmoothing::Standard),
        jf::field("lineWidths", &G::line_widths, line_widths_table(), line_widths_table().defaults()).normalised_by(snap_line_widths),
        jf::field("autoStart", &G::auto_start, jf::Bool{}, true), jf::field("theme", &G::theme, kThemes, ThemePreference::Dark),
        jf::field("gnomeShortcuts", &G::gnome_shortcuts, jf::Bool{}, false),
        jf::field("updatePublicKey", &G::update_public_key, jf::nullable(jf::String{}), std::nullopt).omitted_when_unset().only_in_file());
    return table;
}

const auto& app_table() {
    using A = AppConfig;
    // A file must have `shortcuts`; a missing `general` takes the general table's defaults.
    static const auto table =
        jf::table<A>("AppConfig", jf::field("shortcuts", &A::shortcuts, shortcuts_table(), shortcuts_table().defaults()).required(),
                     jf::field("general", &A::general, general_table(), general_table().defaults()));
    return table;
}

}  // namespace

// The defaults are the fourth arguments in the table.
GeneralConfig default_general() { return general_table().defaults(); }

AppConfig default_config() { return app_table().defaults(); }

Result<AppConfig> parse_app_config(std::string_view text) {
    // The text is passed again to jf::read so errors can name a line and column.
    auto parsed = read_json_strict(text);
    if (!parsed) return Error{parsed.error()};
    return jf::read(app_table(), parsed.value(), text);
}

// std::nullopt as the source text means errors carry no position.
Result<GeneralConfig> decode_general(const nlohmann::json& value) { return jf::read(general_table(), value, std::nullopt); }

Result<LineWidthsConfig> decode_line_widths(const nlohmann::json& value) { return jf::read(line_widths_table(), value, std::nullopt); }

Result<Shortcuts> decode_shortcuts(const nlohmann::json& value) { return jf::read(shortcuts_table(), value, std::nullopt); }

nlohmann::ordered_json encode_config(const AppConfig& config) { return app_table().write(config); }

// Form::Views leaves out the fields marked only_in_file.
nlohmann::ordered_json encode_config_for_views(const AppConfig& config) { return app_table().write(config, jf::Form::Views); }

std::string_view field_refusal_code(FieldRefusal refusal) {
    switch (refusal) {
        case FieldRefusal::UnknownKey: return "unknown-key";
        case FieldRefusal::NotWritable: return "not-writable";
        case FieldRefusal::InvalidValue: return "invalid-value";
    }
    // Reached only for a value outside the three enumerators, and then gives an empty view.
    return {};
}

std::optional<FieldError> set_general_field(GeneralConfig& general, std::string_view key, const nlohmann::json& value) {
    // Refused before the table is consulted, even though the table has a locale field.
    if (key == "locale") return FieldError{FieldRefusal::NotWritable, "the locale is saved with save_locale"};
    try {
        // A wrong type or unknown enumeration name throws ReadFailure, which is caught below as
        // InvalidValue. The value is stored unnormalised.
        switch (general_table().set_field(general, key, value, jf::Reader(std::nullopt))) {
            case jf::FieldSet::Set: return std::nullopt;
            case jf::FieldSet::UnknownKey: return FieldError{FieldRefusal::UnknownKey, "GeneralConfig has no such key"};
            case jf::FieldSet::NotWritable: return FieldError{FieldRefusal::NotWritable, "only the file sets it"};
        }
    } catch (const jf::ReadFailure& e) {
        return FieldError{FieldRefusal::InvalidValue, e.message};
    }
    // Reached only if set_field returns a value outside the three handled cases.
    return std::nullopt;
}

// In the shown table this copies updatePublicKey, so a view's save can never change or clear it.
void keep_file_only(GeneralConfig& submitted, const GeneralConfig& stored) { general_table().keep_file_only(submitted, stored); }

// Non-finite numbers cannot appear after normalisation; replace_error keeps a
// stray invalid UTF-8 locale from throwing.
std::string config_file_text(const AppConfig& config) {
    // ensure_ascii is false, so non-ASCII text is written as UTF-8 rather than escaped.
    return encode_config(config).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string config_compact_text(const AppConfig& config) {
    // An indent of -1 gives a single line with no added whitespace.
    return encode_config_for_views(config).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

uint32_t snap_line_width(uint32_t width) {
    // Examples: 5 stays 5, while 4 or 0 becomes 3.
    return std::ranges::find(kLineWidthSteps, width) != kLineWidthSteps.end() ? width : kDefaultLineWidth;
}

void snap_line_widths(LineWidthsConfig& widths) { line_widths_table().normalise(widths); }

void normalise_general(GeneralConfig& g) {
    // The tables run first; drag-mode derivation then sees the already snapped record.
    general_table().normalise(g);  // snap step and widths
    if (!g.drag_mode) {
        // Only an unset mode is derived, and the modifier flag wins. Both flags true gives
        // Modifier, only enable_dragging gives Hover, and neither gives Off.
        g.drag_mode = g.drag_requires_modifier ? DragMode::Modifier : g.enable_dragging ? DragMode::Hover : DragMode::Off;
    }
    // Cleared once the mode is set, so equal settings compare equal whatever legacy input they
    // came from.
    g.enable_dragging = false;
    g.drag_requires_modifier = false;
}

void normalise_loaded(AppConfig& config) {
    // Exact match only, case included.
    if (config.shortcuts.toggle_penetration == kLegacyPenetrationShortcut)
        config.shortcuts.toggle_penetration = kDefaultPenetrationShortcut;
    normalise_general(config.general);
}

bool is_locale_tag(std::string_view locale) {
    constexpr size_t kMaxTagLength = 35;
    constexpr size_t kMaxSubtagLength = 8;
    // An empty tag or one over 35 characters fails before any subtag is examined.
    if (locale.empty() || locale.size() > kMaxTagLength) return false;
    size_t start = 0;
    for (bool first = true;; first = false) {
        // When no hyphen remains, find returns npos and min clamps it to the size, so the last
        // subtag runs to the end.
        size_t end = std::min(locale.find('-', start), locale.size());
        auto subtag = locale.substr(start, end - start);
        // An empty subtag rejects leading, trailing or doubled hyphens, as in "en-" or "-en".
        if (subtag.empty() || subtag.size() > kMaxSubtagLength) return false;
        for (char c : subtag) {
            bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            bool digit = c >= '0' && c <= '9';
            // Digits are allowed only after the first subtag. So "zh-CN" and "es-419" pass, while
            // "1a" or "en_US" fail.
            if (!letter && !(digit && !first)) return false;
        }
        if (end == locale.size()) return true;
        start = end + 1;
    }
}

// An unknown name gives std::nullopt.
std::optional<ThemePreference> parse_theme(std::string_view name) { return kThemes.find(name); }

}  // namespace quillet
