#pragma once
// The persisted configuration: model, strict reading, writing in declaration
// order and normalisation.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/result.hpp"

namespace quillet {

enum class DragMode { Off, Hover, Modifier };
enum class ToolbarVisibility { Space, Always };
enum class EntryMode { Screen, Whiteboard };
enum class EraserMode { Stroke, Object };
enum class PenCursorStyle { Pen, Dot };
enum class CrosshairCursorStyle { Crosshair, Dot };
enum class StrokeSmoothing { Off, Standard, Strong };
enum class ThemePreference { Dark, Light, System };

// Every default, and the key and reading rules of every field, come from the
// field tables in config.cpp; the members start zeroed only so that a record
// built in code is never uninitialised.
struct LineWidthsConfig {
    uint32_t stroke{};
    uint32_t highlighter{};
    uint32_t eraser{};
    uint32_t text{};
    bool operator==(const LineWidthsConfig&) const = default;
};

struct Shortcuts {
    std::string toggle_drawing;
    std::string clear_drawing;
    std::string toggle_penetration;
    bool operator==(const Shortcuts&) const = default;
};

struct GeneralConfig {
    std::optional<DragMode> drag_mode;
    bool enable_dragging{};         // legacy input, never written
    bool drag_requires_modifier{};  // legacy input, never written
    std::optional<std::string> locale;
    bool preserve_drawings{};
    bool whiteboard_preserve_drawings{};
    double angle_snap_step{};
    ToolbarVisibility toolbar_visibility{};
    EntryMode default_entry_mode{};
    EraserMode eraser_mode{};
    PenCursorStyle pen_cursor_style{};
    CrosshairCursorStyle crosshair_cursor_style{};
    StrokeSmoothing stroke_smoothing{};
    LineWidthsConfig line_widths;
    bool auto_start{};
    ThemePreference theme{};
    // Quillet's command-line verbs kept in GNOME's own custom keyboard shortcuts.
    bool gnome_shortcuts{};
    // A minisign public key that replaces the built-in one, for one's own release
    // channel. Set by hand in the file only: the views never see or send it.
    std::optional<std::string> update_public_key;
    bool operator==(const GeneralConfig&) const = default;
};

struct AppConfig {
    Shortcuts shortcuts;
    GeneralConfig general;
    bool operator==(const AppConfig&) const = default;
};

// The record used when there is no file, or the file has no `general`.
GeneralConfig default_general();
AppConfig default_config();

// Reads a configuration file's text. Unknown keys are ignored; a wrong type,
// an unknown enumeration value, a repeated or missing required key fails the
// whole read with a message naming it and its line and column.
Result<AppConfig> parse_app_config(std::string_view text);

// Decoders for command arguments (already parsed JSON; no positions). A
// missing key takes its own default; values are taken as given (normalise
// separately). Keys only the file sets are not read from the views.
Result<GeneralConfig> decode_general(const nlohmann::json& value);
Result<LineWidthsConfig> decode_line_widths(const nlohmann::json& value);
Result<Shortcuts> decode_shortcuts(const nlohmann::json& value);

// The file's form; the views' form (get_config, config-changed) leaves out
// the keys only the file sets.
nlohmann::ordered_json encode_config(const AppConfig& config);
nlohmann::ordered_json encode_config_for_views(const AppConfig& config);
std::string config_file_text(const AppConfig& config);     // the file's form, two-space indentation
std::string config_compact_text(const AppConfig& config);  // the views' form, compact

// Why a view's change of one `general` field was refused; on the wire
// "unknown-key", "not-writable" and "invalid-value" (field_refusal_code).
enum class FieldRefusal { UnknownKey, NotWritable, InvalidValue };
struct FieldError {
    FieldRefusal refusal;
    std::string detail;  // for the log: the reader's message, or why the key is not writable
};
std::string_view field_refusal_code(FieldRefusal refusal);

// Sets one field of `general` to a value a view sent (not yet normalised).
// Refused: a key the record lacks; a key only the file sets, a legacy input,
// and `locale` (save_locale sets it with the tray language); a value of the
// wrong type or outside its enumeration.
std::optional<FieldError> set_general_field(GeneralConfig& general, std::string_view key, const nlohmann::json& value);

// A `general` record from the views takes the stored values of the keys only the file sets.
void keep_file_only(GeneralConfig& submitted, const GeneralConfig& stored);

// The allowed widths are 1, 2, 3, 5 and 8; anything else becomes 3.
uint32_t snap_line_width(uint32_t width);
void snap_line_widths(LineWidthsConfig& widths);

// Snap step range, drag-mode derivation, legacy flags cleared, widths snapped.
void normalise_general(GeneralConfig& general);
// Everything above plus the legacy penetration shortcut; for the file loaded at start-up.
void normalise_loaded(AppConfig& config);

// A language tag such as "en", "zh-CN" or "zh-Hant-TW": subtags of 1 to 8
// ASCII letters and digits joined by hyphens, the first of letters only, at
// most 35 characters in all.
bool is_locale_tag(std::string_view locale);

std::optional<ThemePreference> parse_theme(std::string_view name);

}  // namespace quillet
