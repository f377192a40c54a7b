/*
 * Turns a Key into its XKB symbol name and prefixes the hotkey's modifiers in the portal's or
 * GNOME's syntax. Characters go through character_name, which lowers ASCII letters, keeps digits,
 * looks punctuation up in kPunctuation and otherwise falls back to a code-point name. Function
 * keys become F plus their number, and named keys come from a fixed switch. Both formatters write
 * the modifiers in the fixed order Ctrl, Alt, Shift, Super, whatever order the bits were set in.
 */
#include "desktop_key_text.hpp"

#include <array>
#include <string_view>

#include <fmt/format.h>

namespace quillet {

namespace {

std::string_view named_key_name(NamedKey key) {
    switch (key) {
        case NamedKey::Space: return "space";
        case NamedKey::Up: return "Up";
        case NamedKey::Down: return "Down";
        case NamedKey::Left: return "Left";
        case NamedKey::Right: return "Right";
        case NamedKey::VolumeUp: return "XF86AudioRaiseVolume";
        case NamedKey::VolumeDown: return "XF86AudioLowerVolume";
        case NamedKey::VolumeMute: return "XF86AudioMute";
        case NamedKey::Enter: return "Return";
        case NamedKey::Tab: return "Tab";
        case NamedKey::Backspace: return "BackSpace";
        case NamedKey::Delete: return "Delete";
        case NamedKey::Escape: return "Escape";
        case NamedKey::Insert: return "Insert";
        case NamedKey::Home: return "Home";
        case NamedKey::End: return "End";
        case NamedKey::PageUp: return "Page_Up";
        case NamedKey::PageDown: return "Page_Down";
        case NamedKey::PrintScreen: return "Print";
        case NamedKey::Pause: return "Pause";
        case NamedKey::ScrollLock: return "Scroll_Lock";
        case NamedKey::NumLock: return "Num_Lock";
        case NamedKey::CapsLock: return "Caps_Lock";
        case NamedKey::ContextMenu: return "Menu";
        case NamedKey::Help: return "Help";
        case NamedKey::Clear: return "Clear";
        case NamedKey::MediaPlayPause: return "XF86AudioPlay";
        case NamedKey::MediaStop: return "XF86AudioStop";
        case NamedKey::MediaTrackNext: return "XF86AudioNext";
        case NamedKey::MediaTrackPrevious: return "XF86AudioPrev";
        case NamedKey::BrowserBack: return "XF86Back";
        case NamedKey::BrowserForward: return "XF86Forward";
        case NamedKey::BrowserRefresh: return "XF86Refresh";
        case NamedKey::BrowserHome: return "XF86HomePage";
        case NamedKey::BrowserSearch: return "XF86Search";
        case NamedKey::BrowserFavorites: return "XF86Favorites";
        case NamedKey::BrowserStop: return "XF86Stop";
        case NamedKey::LaunchMail: return "XF86Mail";
    }
    // Only a value outside the listed enumerators falls out of the switch, and it gets an empty
    // name.
    return {};
}

// The symbol names of the printable ASCII characters from "!" to "~" that are neither letters nor digits.
constexpr std::array<std::pair<char32_t, std::string_view>, 32> kPunctuation{{
    {'!', "exclam"},       {'"', "quotedbl"},    {'#', "numbersign"}, {'$', "dollar"},   {'%', "percent"},     {'&', "ampersand"},
    {'\'', "apostrophe"},  {'(', "parenleft"},   {')', "parenright"}, {'*', "asterisk"}, {'+', "plus"},        {',', "comma"},
    {'-', "minus"},        {'.', "period"},      {'/', "slash"},      {':', "colon"},    {';', "semicolon"},   {'<', "less"},
    {'=', "equal"},        {'>', "greater"},     {'?', "question"},   {'@', "at"},       {'[', "bracketleft"}, {'\\', "backslash"},
    {']', "bracketright"}, {'^', "asciicircum"}, {'_', "underscore"}, {'`', "grave"},    {'{', "braceleft"},   {'|', "bar"},
    {'}', "braceright"},   {'~', "asciitilde"},
}};

// Only ASCII letters, digits and the listed punctuation have their own names; any other character,
// such as 'é' (U+00E9), falls through to "U00E9", with at least four hex digits and more above
// U+FFFF.
std::string character_name(char32_t c) {
    // Upper-case ASCII letters are lowered first, so 'D' and 'd' both give "d"; letters outside
    // ASCII are left unchanged.
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return std::string(1, static_cast<char>(c));
    // This is a linear search of the 32 entries; a hit returns the symbol name, as '!' gives
    // "exclam".
    for (const auto& [character, name] : kPunctuation)
        if (character == c) return std::string(name);
    // Any other character by its code point, as XKB names a Unicode symbol.
    return fmt::format("U{:04X}", static_cast<uint32_t>(c));
}

}  // namespace

std::string xkb_key_name(const Key& key) {
    switch (key.kind) {
        case Key::Kind::Character: return character_name(key.character);
        // A function key is named by its number alone, as 5 gives "F5"; the number is not
        // range-checked here.
        case Key::Kind::Function: return fmt::format("F{}", key.function);
        case Key::Kind::Named: return std::string(named_key_name(key.named));
    }
    // As in named_key_name, only a kind outside the three enumerators reaches here, and it gets an
    // empty name.
    return {};
}

std::string portal_trigger(const Hotkey& hotkey) {
    std::string text;
    // Ctrl+Shift+D gives "CTRL+SHIFT+d"; with no modifiers the result is the bare key name.
    if (hotkey.modifiers & modifier::kCtrl) text += "CTRL+";
    if (hotkey.modifiers & modifier::kAlt) text += "ALT+";
    if (hotkey.modifiers & modifier::kShift) text += "SHIFT+";
    if (hotkey.modifiers & modifier::kSuper) text += "LOGO+";
    return text + xkb_key_name(hotkey.key);
}

std::string gnome_accelerator(const Hotkey& hotkey) {
    std::string text;
    // The same hotkey gives "<Control><Shift>d"; the markers have no separator between them or
    // before the key.
    if (hotkey.modifiers & modifier::kCtrl) text += "<Control>";
    if (hotkey.modifiers & modifier::kAlt) text += "<Alt>";
    if (hotkey.modifiers & modifier::kShift) text += "<Shift>";
    if (hotkey.modifiers & modifier::kSuper) text += "<Super>";
    return text + xkb_key_name(hotkey.key);
}

}  // namespace quillet
