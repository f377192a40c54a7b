/*
 * Writes strings and string lists in GVariant text form and reads string lists back, for
 * exchanging values with the gsettings tool. Writing always uses single quotes; reading accepts
 * either kind.
 */
#include "gsettings_text.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace quillet {

std::string gvariant_string(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

std::string gvariant_strings(const std::vector<std::string>& items) {
    // An empty list carries its type annotation, since there is no item to show that it is a list
    // of strings.
    if (items.empty()) return "@as []";
    std::vector<std::string> quoted;
    for (const auto& item : items) quoted.push_back(gvariant_string(item));
    return fmt::format("[{}]", fmt::join(quoted, ", "));
}

Result<std::vector<std::string>> parse_gvariant_strings(std::string_view text) {
    // Only spaces and newlines count as white space here.
    auto skip_space = [&] {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\n')) text.remove_prefix(1);
    };
    skip_space();
    if (text.starts_with("@as")) text.remove_prefix(3);
    skip_space();
    if (!text.starts_with('[')) return Error{"not a list"};
    text.remove_prefix(1);
    std::vector<std::string> items;
    skip_space();
    if (text.starts_with(']')) {
        text.remove_prefix(1);
    } else {
        while (true) {
            if (text.empty() || (text.front() != '\'' && text.front() != '"')) return Error{"a list item is not a string"};
            char quote = text.front();
            text.remove_prefix(1);
            std::string item;
            while (!text.empty() && text.front() != quote) {
                // A backslash makes the next character literal, so escapes such as \n are not
                // decoded; a trailing backslash leaves the string unterminated.
                if (text.front() == '\\') {
                    text.remove_prefix(1);
                    if (text.empty()) break;
                }
                item += text.front();
                text.remove_prefix(1);
            }
            if (text.empty()) return Error{"an unterminated string"};
            text.remove_prefix(1);
            items.push_back(std::move(item));
            skip_space();
            if (text.starts_with(']')) {
                text.remove_prefix(1);
                break;
            }
            if (!text.starts_with(',')) return Error{"list items not separated by commas"};
            text.remove_prefix(1);
            skip_space();
        }
    }
    skip_space();
    // Anything after the closing bracket makes the whole text an error.
    if (!text.empty()) return Error{"text after the list"};
    return items;
}

}  // namespace quillet
