#include "config.hpp"

#include "json_describe.hpp"
#include "text_clip.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace quillet {

namespace {

constexpr double kDefaultSnapStep = 15.0;
constexpr double kMinSnapStep = 1.0;
constexpr double kMaxSnapStep = 90.0;
constexpr uint32_t kDefaultLineWidth = 3;
constexpr std::string_view kLegacyPenetrationShortcut = "Ctrl+Shift+P";
constexpr std::string_view kDefaultPenetrationShortcut = "Ctrl+Shift+X";

template <class E, size_t N>
struct EnumNames {
    std::array<std::string_view, N> names;
    std::string_view name(E e) const { return names[static_cast<size_t>(e)]; }
    std::optional<E> find(std::string_view s) const {
        for (size_t i = 0; i < N; ++i)
            if (names[i] == s) return static_cast<E>(i);
        return std::nullopt;
    }
    std::string expected() const {
        std::string out;
        for (size_t i = 0; i < N; ++i) out += fmt::format("{}`{}`", i == 0 ? "" : (i + 1 == N ? " or " : ", "), names[i]);
        return out;
    }
};

constexpr EnumNames<DragMode, 3> kDragModes{{"off", "hover", "modifier"}};
constexpr EnumNames<ToolbarVisibility, 2> kToolbarVisibilities{{"space", "always"}};
constexpr EnumNames<EntryMode, 2> kEntryModes{{"screen", "whiteboard"}};
constexpr EnumNames<EraserMode, 2> kEraserModes{{"stroke", "object"}};
constexpr EnumNames<PenCursorStyle, 2> kPenCursorStyles{{"pen", "dot"}};
constexpr EnumNames<CrosshairCursorStyle, 2> kCrosshairCursorStyles{{"crosshair", "dot"}};
constexpr EnumNames<StrokeSmoothing, 3> kStrokeSmoothings{{"off", "standard", "strong"}};
constexpr EnumNames<ThemePreference, 3> kThemes{{"dark", "light", "system"}};

struct DecodeFailure {
    std::string message;
};

// Walks parsed JSON and turns type mistakes into messages that name the value
// and, for file text, its position.
class Decoder {
public:
    // text: the file the value was read from, to name positions in messages; nullopt for command arguments.
    explicit Decoder(std::optional<std::string_view> text) : text_(text) {}

    [[noreturn]] void fail_at(const std::string& ptr, const std::string& what) const {
        throw DecodeFailure{what + (text_ ? json_value_position(*text_, ptr) : std::string{})};
    }

    const nlohmann::json& object(const nlohmann::json& v, const std::string& ptr, const char* what) const {
        if (!v.is_object()) fail_at(ptr, fmt::format("invalid type: {}, expected struct {}", describe_json_value(v), what));
        return v;
    }

    // The member's value, or nullptr when the key is absent.
    static const nlohmann::json* member(const nlohmann::json& obj, const char* key) {
        auto it = obj.find(key);
        return it == obj.end() ? nullptr : &*it;
    }

    [[noreturn]] void missing(const std::string& obj_ptr, const char* key) const {
        throw DecodeFailure{fmt::format("missing field `{}`", key) + (text_ ? json_object_end_position(*text_, obj_ptr) : std::string{})};
    }

    bool boolean(const nlohmann::json& v, const std::string& ptr) const {
        if (!v.is_boolean()) fail_at(ptr, fmt::format("invalid type: {}, expected a boolean", describe_json_value(v)));
        return v.get<bool>();
    }

    std::string string(const nlohmann::json& v, const std::string& ptr) const {
        if (!v.is_string()) fail_at(ptr, fmt::format("invalid type: {}, expected a string", describe_json_value(v)));
        return v.get<std::string>();
    }

    double number(const nlohmann::json& v, const std::string& ptr) const {
        if (!v.is_number()) fail_at(ptr, fmt::format("invalid type: {}, expected f64", describe_json_value(v)));
        return v.get<double>();
    }

    uint32_t u32(const nlohmann::json& v, const std::string& ptr) const {
        if (v.is_number_integer() && !v.is_number_unsigned())
            fail_at(ptr, fmt::format("invalid value: {}, expected u32", describe_json_value(v)));
        if (!v.is_number_unsigned()) fail_at(ptr, fmt::format("invalid type: {}, expected u32", describe_json_value(v)));
        uint64_t n = v.get<uint64_t>();
        if (n > std::numeric_limits<uint32_t>::max()) fail_at(ptr, fmt::format("invalid value: {}, expected u32", describe_json_value(v)));
        return static_cast<uint32_t>(n);
    }

    template <class E, size_t N>
    E enumeration(const nlohmann::json& v, const std::string& ptr, const EnumNames<E, N>& names) const {
        if (!v.is_string()) fail_at(ptr, fmt::format("invalid type: {}, expected one of {}", describe_json_value(v), names.expected()));
        auto s = v.get<std::string>();
        auto e = names.find(s);
        if (!e) fail_at(ptr, fmt::format("unknown variant {}, expected one of {}", quote_clipped(s, '`', '`'), names.expected()));
        return *e;
    }

    LineWidthsConfig line_widths(const nlohmann::json& v, const std::string& ptr) const {
        object(v, ptr, "LineWidthsConfig");
        LineWidthsConfig w;
        auto field = [&](const char* key, uint32_t& out) {
            if (auto* m = member(v, key)) out = u32(*m, json_pointer_child(ptr, key));
        };
        field("stroke", w.stroke);
        field("highlighter", w.highlighter);
        field("eraser", w.eraser);
        field("text", w.text);
        return w;
    }

    Shortcuts shortcuts(const nlohmann::json& v, const std::string& ptr) const {
        object(v, ptr, "Shortcuts");
        Shortcuts s;
        auto required = [&](const char* key, std::string& out) {
            auto* m = member(v, key);
            if (!m) missing(ptr, key);
            out = string(*m, json_pointer_child(ptr, key));
        };
        required("toggleDrawing", s.toggle_drawing);
        required("clearDrawing", s.clear_drawing);
        if (auto* m = member(v, "togglePenetration")) s.toggle_penetration = string(*m, json_pointer_child(ptr, "togglePenetration"));
        return s;
    }

    GeneralConfig general(const nlohmann::json& v, const std::string& ptr) const {
        object(v, ptr, "GeneralConfig");
        GeneralConfig g;
        auto child = [&](const char* key) { return json_pointer_child(ptr, key); };
        auto each = [&](const char* key, auto&& read) {
            if (auto* m = member(v, key)) read(*m, child(key));
        };
        each("dragMode", [&](auto& m, auto p) {
            if (!m.is_null()) g.drag_mode = enumeration(m, p, kDragModes);
        });
        each("enableDragging", [&](auto& m, auto p) { g.enable_dragging = boolean(m, p); });
        each("dragRequiresModifier", [&](auto& m, auto p) { g.drag_requires_modifier = boolean(m, p); });
        each("locale", [&](auto& m, auto p) {
            if (!m.is_null()) g.locale = string(m, p);
        });
        each("preserveDrawings", [&](auto& m, auto p) { g.preserve_drawings = boolean(m, p); });
        each("whiteboardPreserveDrawings", [&](auto& m, auto p) { g.whiteboard_preserve_drawings = boolean(m, p); });
        each("angleSnapStep", [&](auto& m, auto p) { g.angle_snap_step = number(m, p); });
        each("toolbarVisibility", [&](auto& m, auto p) { g.toolbar_visibility = enumeration(m, p, kToolbarVisibilities); });
        each("defaultEntryMode", [&](auto& m, auto p) { g.default_entry_mode = enumeration(m, p, kEntryModes); });
        each("eraserMode", [&](auto& m, auto p) { g.eraser_mode = enumeration(m, p, kEraserModes); });
        each("penCursorStyle", [&](auto& m, auto p) { g.pen_cursor_style = enumeration(m, p, kPenCursorStyles); });
        each("crosshairCursorStyle", [&](auto& m, auto p) { g.crosshair_cursor_style = enumeration(m, p, kCrosshairCursorStyles); });
        each("strokeSmoothing", [&](auto& m, auto p) { g.stroke_smoothing = enumeration(m, p, kStrokeSmoothings); });
        each("lineWidths", [&](auto& m, auto p) { g.line_widths = line_widths(m, p); });
        each("autoStart", [&](auto& m, auto p) { g.auto_start = boolean(m, p); });
        each("theme", [&](auto& m, auto p) { g.theme = enumeration(m, p, kThemes); });
        return g;
    }

    AppConfig app(const nlohmann::json& v) const {
        object(v, "", "AppConfig");
        AppConfig c;
        auto* s = member(v, "shortcuts");
        if (!s) missing("", "shortcuts");
        c.shortcuts = shortcuts(*s, "/shortcuts");
        if (auto* g = member(v, "general")) c.general = general(*g, "/general");
        else c.general = default_general();
        return c;
    }

private:
    std::optional<std::string_view> text_;
};

template <class T, class F>
Result<T> decode(F&& f) {
    try {
        return f();
    } catch (const DecodeFailure& e) {
        return Error{e.message};
    }
}

}  // namespace

GeneralConfig default_general() {
    GeneralConfig g;
    g.drag_mode = DragMode::Off;
    g.whiteboard_preserve_drawings = true;
    return g;
}

AppConfig default_config() { return AppConfig{Shortcuts{}, default_general()}; }

Result<AppConfig> parse_app_config(std::string_view text) {
    auto parsed = read_json_strict(text);
    if (!parsed) return Error{parsed.error()};
    return decode<AppConfig>([&] { return Decoder(text).app(parsed.value()); });
}

Result<GeneralConfig> decode_general(const nlohmann::json& value) {
    return decode<GeneralConfig>([&] { return Decoder(std::nullopt).general(value, ""); });
}

Result<LineWidthsConfig> decode_line_widths(const nlohmann::json& value) {
    return decode<LineWidthsConfig>([&] { return Decoder(std::nullopt).line_widths(value, ""); });
}

Result<Shortcuts> decode_shortcuts(const nlohmann::json& value) {
    return decode<Shortcuts>([&] { return Decoder(std::nullopt).shortcuts(value, ""); });
}

nlohmann::ordered_json encode_config(const AppConfig& config) {
    const auto& g = config.general;
    nlohmann::ordered_json widths{{"stroke", g.line_widths.stroke},
                                  {"highlighter", g.line_widths.highlighter},
                                  {"eraser", g.line_widths.eraser},
                                  {"text", g.line_widths.text}};
    nlohmann::ordered_json general;
    general["dragMode"] = g.drag_mode ? nlohmann::ordered_json(kDragModes.name(*g.drag_mode)) : nlohmann::ordered_json(nullptr);
    if (g.locale) general["locale"] = *g.locale;
    general["preserveDrawings"] = g.preserve_drawings;
    general["whiteboardPreserveDrawings"] = g.whiteboard_preserve_drawings;
    general["angleSnapStep"] = g.angle_snap_step;
    general["toolbarVisibility"] = kToolbarVisibilities.name(g.toolbar_visibility);
    general["defaultEntryMode"] = kEntryModes.name(g.default_entry_mode);
    general["eraserMode"] = kEraserModes.name(g.eraser_mode);
    general["penCursorStyle"] = kPenCursorStyles.name(g.pen_cursor_style);
    general["crosshairCursorStyle"] = kCrosshairCursorStyles.name(g.crosshair_cursor_style);
    general["strokeSmoothing"] = kStrokeSmoothings.name(g.stroke_smoothing);
    general["lineWidths"] = widths;
    general["autoStart"] = g.auto_start;
    general["theme"] = kThemes.name(g.theme);
    nlohmann::ordered_json out;
    out["shortcuts"] = nlohmann::ordered_json{{"toggleDrawing", config.shortcuts.toggle_drawing},
                                              {"clearDrawing", config.shortcuts.clear_drawing},
                                              {"togglePenetration", config.shortcuts.toggle_penetration}};
    out["general"] = general;
    return out;
}

// Non-finite numbers cannot appear after normalisation; replace_error keeps a
// stray invalid UTF-8 locale from throwing.
std::string config_file_text(const AppConfig& config) {
    return encode_config(config).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string config_compact_text(const AppConfig& config) {
    return encode_config(config).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

uint32_t snap_line_width(uint32_t width) {
    switch (width) {
        case 1:
        case 2:
        case 3:
        case 5:
        case 8: return width;
        default: return kDefaultLineWidth;
    }
}

void snap_line_widths(LineWidthsConfig& w) {
    w.stroke = snap_line_width(w.stroke);
    w.highlighter = snap_line_width(w.highlighter);
    w.eraser = snap_line_width(w.eraser);
    w.text = snap_line_width(w.text);
}

void normalise_general(GeneralConfig& g) {
    if (!std::isfinite(g.angle_snap_step) || g.angle_snap_step < kMinSnapStep || g.angle_snap_step > kMaxSnapStep)
        g.angle_snap_step = kDefaultSnapStep;
    if (!g.drag_mode) {
        g.drag_mode = g.drag_requires_modifier ? DragMode::Modifier : g.enable_dragging ? DragMode::Hover : DragMode::Off;
    }
    g.enable_dragging = false;
    g.drag_requires_modifier = false;
    snap_line_widths(g.line_widths);
}

void normalise_loaded(AppConfig& config) {
    if (config.shortcuts.toggle_penetration == kLegacyPenetrationShortcut)
        config.shortcuts.toggle_penetration = std::string(kDefaultPenetrationShortcut);
    normalise_general(config.general);
}

bool is_locale_tag(std::string_view locale) {
    constexpr size_t kMaxTagLength = 35;
    constexpr size_t kMaxSubtagLength = 8;
    if (locale.empty() || locale.size() > kMaxTagLength) return false;
    size_t start = 0;
    for (bool first = true;; first = false) {
        size_t end = std::min(locale.find('-', start), locale.size());
        auto subtag = locale.substr(start, end - start);
        if (subtag.empty() || subtag.size() > kMaxSubtagLength) return false;
        for (char c : subtag) {
            bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            bool digit = c >= '0' && c <= '9';
            if (!letter && !(digit && !first)) return false;
        }
        if (end == locale.size()) return true;
        start = end + 1;
    }
}

std::string_view theme_name(ThemePreference theme) { return kThemes.name(theme); }

std::optional<ThemePreference> parse_theme(std::string_view name) { return kThemes.find(name); }

}  // namespace quillet
