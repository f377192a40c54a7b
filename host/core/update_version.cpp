/*
 * Parses semantic-version strings into Version, orders them, and prints them back. Parsing removes
 * a leading 'v', then the build metadata after '+', then the pre-release after the first '-'. It
 * reads three numbers from what remains. Build metadata is checked but not stored.
 */
#include "update_version.hpp"

#include <algorithm>
#include <charconv>
#include <fmt/format.h>

namespace quillet {

namespace {

bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool identifier_char(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'; }

// A numeric part: digits without a leading zero, small enough for 64 bits.
bool read_number(std::string_view s, uint64_t& out) {
    // Leading zeros such as "01" are refused, though "0" is allowed. from_chars fails past the
    // 64-bit maximum, so an overflowing part makes the version invalid.
    if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && end == s.data() + s.size();
}

// Keeps empty parts: "1..2" gives "1", "" and "2", and "" gives one empty part. The callers'
// emptiness checks therefore catch doubled or trailing dots.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t end = s.find(sep, start);
        parts.push_back(s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// Parsed numeric identifiers have no leading zeros, so a longer one is larger ("10" > "9"), and
// equal lengths compare as text. In a mixed pair the number comes first. Words compare by bytes,
// so "RC" < "rc".
int compare_identifier(const std::string& a, const std::string& b) {
    bool a_num = all_digits(a), b_num = all_digits(b);
    if (a_num && b_num) {
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    }
    if (a_num != b_num) return a_num ? -1 : 1;
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int compare_number(uint64_t a, uint64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

Result<Version> parse_version(std::string_view text) {
    auto invalid = [&] { return Error{fmt::format("\"{}\" is not a version number", text)}; };
    std::string_view rest = text;
    if (!rest.empty() && rest[0] == 'v') rest.remove_prefix(1);
    // '+' is searched for first, so a '-' inside the build metadata ("1.0.0+build-7") is not taken
    // as a pre-release.
    if (auto plus = rest.find('+'); plus != std::string_view::npos) {
        auto build = rest.substr(plus + 1);
        for (auto part : split(build, '.'))
            if (part.empty() || !std::all_of(part.begin(), part.end(), identifier_char)) return invalid();
        rest = rest.substr(0, plus);
    }
    std::string_view pre;
    // The first '-' starts the pre-release, and any later '-' is an identifier character:
    // "3.0.0-rc-1.2" has the identifiers "rc-1" and "2".
    if (auto dash = rest.find('-'); dash != std::string_view::npos) {
        pre = rest.substr(dash + 1);
        if (pre.empty()) return invalid();
        rest = rest.substr(0, dash);
    }
    auto numbers = split(rest, '.');
    if (numbers.size() != 3) return invalid();
    Version v;
    if (!read_number(numbers[0], v.major) || !read_number(numbers[1], v.minor) || !read_number(numbers[2], v.patch)) return invalid();
    if (!pre.empty()) {
        for (auto part : split(pre, '.')) {
            if (part.empty() || !std::all_of(part.begin(), part.end(), identifier_char)) return invalid();
            if (all_digits(part) && part.size() > 1 && part[0] == '0') return invalid();
            v.pre_release.emplace_back(part);
        }
    }
    return v;
}

int compare_versions(const Version& a, const Version& b) {
    if (int c = compare_number(a.major, b.major)) return c;
    if (int c = compare_number(a.minor, b.minor)) return c;
    if (int c = compare_number(a.patch, b.patch)) return c;
    // A release sorts after its own pre-releases: 3.0.0 comes after 3.0.0-rc.1.
    if (a.pre_release.empty() != b.pre_release.empty()) return a.pre_release.empty() ? 1 : -1;
    size_t n = std::min(a.pre_release.size(), b.pre_release.size());
    for (size_t i = 0; i < n; ++i)
        if (int c = compare_identifier(a.pre_release[i], b.pre_release[i])) return c;
    // When all shared identifiers are equal, the version with more identifiers comes later: rc.1
    // before rc.1.1.
    return compare_number(a.pre_release.size(), b.pre_release.size());
}

std::string version_text(const Version& v) {
    std::string text = fmt::format("{}.{}.{}", v.major, v.minor, v.patch);
    for (size_t i = 0; i < v.pre_release.size(); ++i) text += (i == 0 ? "-" : ".") + v.pre_release[i];
    return text;
}

}  // namespace quillet
