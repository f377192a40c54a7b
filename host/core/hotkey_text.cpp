/*
 * Parses hotkey bindings such as "Ctrl+Shift+D" into a modifier bit set and a key, and names keys
 * back in canonical form. parse_hotkey splits off the last "+"-separated part as the key and ORs
 * in each earlier part's modifier bit. It then hands the key text to parse_key, which tries a
 * single Unicode character, then F1 to F24, then the named-key table. Name lookups go through
 * find_alias, so they ignore ASCII case only.
 */
#include "hotkey_text.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "common/utf8.hpp"

namespace quillet {

namespace {

// A name for a value, matched without regard to case.
template <class V>
struct Alias {
    std::string_view text;
    V value;
};
using Name = Alias<NamedKey>;
using ModifierName = Alias<uint8_t>;

// The first entry of each key is its canonical name; the others are the names
// browsers and other tools use for it.
constexpr std::array kKeyNames{
    Name{"Space", NamedKey::Space},
    Name{"Spacebar", NamedKey::Space},
    Name{"Up", NamedKey::Up},
    Name{"ArrowUp", NamedKey::Up},
    Name{"Down", NamedKey::Down},
    Name{"ArrowDown", NamedKey::Down},
    Name{"Left", NamedKey::Left},
    Name{"ArrowLeft", NamedKey::Left},
    Name{"Right", NamedKey::Right},
    Name{"ArrowRight", NamedKey::Right},
    Name{"VolumeUp", NamedKey::VolumeUp},
    Name{"AudioVolumeUp", NamedKey::VolumeUp},
    Name{"VolumeDown", NamedKey::VolumeDown},
    Name{"AudioVolumeDown", NamedKey::VolumeDown},
    Name{"VolumeMute", NamedKey::VolumeMute},
    Name{"AudioVolumeMute", NamedKey::VolumeMute},
    Name{"Enter", NamedKey::Enter},
    Name{"Return", NamedKey::Enter},
    Name{"Tab", NamedKey::Tab},
    Name{"Backspace", NamedKey::Backspace},
    Name{"Delete", NamedKey::Delete},
    Name{"Del", NamedKey::Delete},
    Name{"Escape", NamedKey::Escape},
    Name{"Esc", NamedKey::Escape},
    Name{"Insert", NamedKey::Insert},
    Name{"Ins", NamedKey::Insert},
    Name{"Home", NamedKey::Home},
    Name{"End", NamedKey::End},
    Name{"PageUp", NamedKey::PageUp},
    Name{"PgUp", NamedKey::PageUp},
    Name{"PageDown", NamedKey::PageDown},
    Name{"PgDn", NamedKey::PageDown},
    Name{"PrintScreen", NamedKey::PrintScreen},
    Name{"Print", NamedKey::PrintScreen},
    Name{"Pause", NamedKey::Pause},
    Name{"ScrollLock", NamedKey::ScrollLock},
    Name{"NumLock", NamedKey::NumLock},
    Name{"CapsLock", NamedKey::CapsLock},
    Name{"ContextMenu", NamedKey::ContextMenu},
    Name{"Help", NamedKey::Help},
    Name{"Clear", NamedKey::Clear},
    Name{"MediaPlayPause", NamedKey::MediaPlayPause},
    Name{"MediaStop", NamedKey::MediaStop},
    Name{"MediaTrackNext", NamedKey::MediaTrackNext},
    Name{"MediaNextTrack", NamedKey::MediaTrackNext},
    Name{"MediaTrackPrevious", NamedKey::MediaTrackPrevious},
    Name{"MediaPrevTrack", NamedKey::MediaTrackPrevious},
    Name{"BrowserBack", NamedKey::BrowserBack},
    Name{"BrowserForward", NamedKey::BrowserForward},
    Name{"BrowserRefresh", NamedKey::BrowserRefresh},
    Name{"BrowserHome", NamedKey::BrowserHome},
    Name{"BrowserSearch", NamedKey::BrowserSearch},
    Name{"BrowserFavorites", NamedKey::BrowserFavorites},
    Name{"BrowserStop", NamedKey::BrowserStop},
    Name{"LaunchMail", NamedKey::LaunchMail},
};

// Several names share a bit, and bits are ORed, so "Ctrl+Control+D" means the same as "Ctrl+D".
constexpr std::array kModifierNames{
    ModifierName{"Ctrl", modifier::kCtrl},      ModifierName{"Control", modifier::kCtrl},
    ModifierName{"CmdOrCtrl", modifier::kCtrl}, ModifierName{"CommandOrControl", modifier::kCtrl},
    ModifierName{"Alt", modifier::kAlt},        ModifierName{"Option", modifier::kAlt},
    ModifierName{"Shift", modifier::kShift},    ModifierName{"Super", modifier::kSuper},
    ModifierName{"Command", modifier::kSuper},  ModifierName{"Cmd", modifier::kSuper},
    ModifierName{"Meta", modifier::kSuper},     ModifierName{"Win", modifier::kSuper},
};

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Only ASCII letters are folded; every other byte must match exactly.
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

template <class V, size_t N>
std::optional<V> find_alias(const std::array<Alias<V>, N>& aliases, std::string_view text) {
    // The first match in table order wins; key_name walks the same order to give the canonical
    // name.
    for (const auto& alias : aliases)
        if (equals_ignoring_case(text, alias.text)) return alias.value;
    return std::nullopt;
}

std::optional<uint8_t> modifier_bit(std::string_view text) { return find_alias(kModifierNames, text); }

// The one Unicode scalar value that makes up text, or nothing.
std::optional<char32_t> single_character(std::string_view text) {
    if (text.empty()) return std::nullopt;
    auto b = static_cast<unsigned char>(text[0]);
    // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4,
    // and anything else is rejected. For "é", bytes C3 A9: C3 gives length 2 and payload 0x03,
    // then (0x03 << 6) | 0x29 = 0xE9.
    size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || text.size() != length) return std::nullopt;
    char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t i = 1; i < length; ++i) {
        auto cont = static_cast<unsigned char>(text[i]);
        if ((cont >> 6) != 0x2) return std::nullopt;
        c = (c << 6) | (cont & 0x3F);
    }
    constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (C1 81 decodes to 0x41, below the two-byte minimum of 0x80), values
    // past U+10FFFF and the surrogate range.
    if (c < kMinimum[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    return c;
}

std::optional<Key> parse_key(std::string_view text) {
    if (auto c = single_character(text)) {
        // Control characters and white space have names instead.
        if (*c <= 0x20 || (*c >= 0x7F && *c <= 0xA0)) return std::nullopt;
        // ASCII letters are stored upper-case, so "d" and "D" make the same key.
        if (*c >= 'a' && *c <= 'z') *c -= 'a' - 'A';
        return Key{Key::Kind::Character, *c};
    }
    // This is tried after single characters, so a lone "F" is the letter key. One or two digits
    // not starting with 0 are read: "f9" and "F24" pass, while "F0", "F01" and "F25" fail.
    if ((text.size() == 2 || text.size() == 3) && (text[0] == 'F' || text[0] == 'f') && text[1] != '0') {
        int n = 0;
        for (char ch : text.substr(1)) {
            if (ch < '0' || ch > '9') return std::nullopt;
            n = n * 10 + (ch - '0');
        }
        if (n >= 1 && n <= 24) return Key{Key::Kind::Function, 0, n};
        return std::nullopt;
    }
    if (auto named = find_alias(kKeyNames, text)) return Key{Key::Kind::Named, 0, 0, *named};
    return std::nullopt;
}

}  // namespace

Result<Hotkey> parse_hotkey(std::string_view binding) {
    if (binding.empty()) return Error{"Empty shortcut"};
    std::string_view key_text;
    std::string_view rest;  // the modifiers, joined by "+"
    bool has_modifiers = false;
    // Examples: "Ctrl++" is Ctrl with the plus key, and a lone "+" is the plus key. "Ctrl+" fails
    // as having no key, because the "+" that would join Ctrl to the plus key is missing.
    if (binding.back() == '+') {
        // A trailing "+" is the plus key itself, joined to any modifiers by a second "+".
        key_text = "+";
        rest = binding.substr(0, binding.size() - 1);
        if (!rest.empty()) {
            if (rest.back() != '+') return Error{fmt::format("Shortcut \"{}\" has no key", binding)};
            rest.remove_suffix(1);
            has_modifiers = true;
        }
    } else if (auto last = binding.rfind('+'); last != std::string_view::npos) {
        // Everything after the last "+" is the key: "Ctrl+Shift+D" gives key "D" and modifiers
        // "Ctrl+Shift".
        key_text = binding.substr(last + 1);
        rest = binding.substr(0, last);
        has_modifiers = true;
    } else {
        key_text = binding;
    }

    Hotkey hotkey;
    while (has_modifiers) {
        auto plus = rest.find('+');
        auto part = rest.substr(0, plus);
        auto bit = modifier_bit(part);
        // An empty part, as in "Ctrl++D", also fails here as an unknown modifier.
        if (!bit) return Error{fmt::format("Unknown modifier \"{}\" in shortcut \"{}\"", part, binding)};
        hotkey.modifiers |= *bit;
        if (plus == std::string_view::npos) break;
        rest.remove_prefix(plus + 1);
    }

    // A binding made only of modifiers, such as "Ctrl+Shift", is reported as having no key rather
    // than an unknown key.
    if (modifier_bit(key_text)) return Error{fmt::format("Shortcut \"{}\" has no key", binding)};
    auto key = parse_key(key_text);
    if (!key) return Error{fmt::format("Unknown key \"{}\" in shortcut \"{}\"", key_text, binding)};
    hotkey.key = *key;
    return hotkey;
}

std::string key_name(const Key& key) {
    switch (key.kind) {
        case Key::Kind::Character: {
            std::string out;
            append_utf8(out, key.character);
            return out;
        }
        case Key::Kind::Function: return fmt::format("F{}", key.function);
        case Key::Kind::Named:
            // The first table entry for the key is its canonical name.
            for (const auto& name : kKeyNames)
                if (name.value == key.named) return std::string(name.text);
    }
    // An empty name is returned when no case produced one.
    return {};
}

}  // namespace quillet
