/*
 * A hand-written recursive-descent JSON parser that runs in one of two modes. In build mode it
 * builds an nlohmann::json document and rejects repeated keys. In scan mode, given a target path,
 * it only records where the value at that path begins and, for an object, where its closing brace
 * sits. Reader tracks the byte offset, the current line and where that line starts, so every error
 * it throws as Reader::Failure can name a line and column. read_json_strict turns that failure
 * into an Error result. locate swallows it and keeps whatever positions were found.
 */
#include "json_reader.hpp"

#include <cstdint>
#include <cerrno>
#include <cstdlib>
#include <fmt/format.h>
#include <optional>
#include <vector>

#include "text_clip.hpp"
#include "common/utf8.hpp"

namespace quillet {

namespace {

constexpr int kMaxDepth = 128;  // deeper nesting is refused rather than risking the stack

struct TextPosition {
    int line = 0;    // 1-based
    int column = 0;  // 1-based, in bytes
};

// One Reader serves one pass over one text. Its cursor only moves forward, and document() is the
// single entry point.
class Reader {
public:
    // target: the path (object keys and array indices) whose positions are wanted, or nullptr.
    // With a target the text is only scanned: values are not kept and repeated keys not checked.
    Reader(std::string_view text, const std::vector<std::string>* target) : s_(text), target_(target) {}

    // Only white space may follow the top-level value. "1 2" fails with "trailing characters" at
    // the position of the second value.
    nlohmann::json document() {
        skip_ws();
        nlohmann::json v = value(0, target_ != nullptr);
        skip_ws();
        if (i_ < s_.size()) fail("trailing characters");
        return v;
    }

    // Where the target value begins and where it ends when it is an object.
    std::optional<TextPosition> value_start, object_end;

    struct Failure {
        std::string message;
    };

private:
    std::string_view s_;
    // Byte offset of the next unread character in s_.
    size_t i_ = 0;
    int line_ = 1;
    // Byte offset of the first character of the current line, used to derive columns.
    size_t line_start_ = 0;
    const std::vector<std::string>* target_;

    // The column counts bytes from the line start plus one. With i_ = 10 and line_start_ = 7 the
    // column is 4, so a multi-byte UTF-8 character counts as several columns.
    TextPosition here() const { return {line_, static_cast<int>(i_ - line_start_) + 1}; }

    [[noreturn]] void fail(const std::string& what) const {
        auto p = here();
        throw Failure{fmt::format("{} at line {} column {}", what, p.line, p.column)};
    }

    // Every cursor move goes through here so line_ and line_start_ stay in step. A '\n' makes the
    // following byte column 1 of the next line. The caller must ensure i_ is still inside s_.
    void advance() {
        if (s_[i_] == '\n') {
            ++line_;
            line_start_ = i_ + 1;
        }
        ++i_;
    }

    void skip_ws() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) advance();
    }

    bool at_end() const { return i_ >= s_.size(); }

    // substr clamps at the end of the text, so a cut-off tail such as "tru" compares unequal and
    // fails before any advance.
    void expect_word(std::string_view w) {
        if (s_.substr(i_, w.size()) != w) fail("expected value");
        for (size_t k = 0; k < w.size(); ++k) advance();
    }

    // on_path: the value at this depth lies on the target path so far.
    bool is_target(int depth, bool on_path) const { return on_path && static_cast<size_t>(depth) == target_->size(); }
    // A child is on the path when its parent is and the segment at the parent's depth matches. For
    // the target {"a","0"}, member "a" of the root is on the path at depth 1, and element 0 of it
    // reaches depth 2, which equals the target size, so it is the target.
    bool child_on_path(int depth, bool on_path, std::string_view segment) const {
        return on_path && static_cast<size_t>(depth) < target_->size() && (*target_)[depth] == segment;
    }

    nlohmann::json value(int depth, bool on_path) {
        if (at_end()) fail("EOF while parsing a value");
        // The position is taken before dispatch, so it points at the value's first character, such
        // as '{', '"' or the digit or minus sign.
        if (is_target(depth, on_path)) value_start = here();
        switch (s_[i_]) {
            case '{': return object(depth, on_path);
            case '[': return array(depth, on_path);
            case '"': return string();
            case 't': expect_word("true"); return true;
            case 'f': expect_word("false"); return false;
            case 'n': expect_word("null"); return nullptr;
            // Any other character, valid or not, lands in number(), whose first check reports
            // "expected value".
            default: return number();
        }
    }

    // After a member or an element: true past a comma when another one follows,
    // false at the closing bracket (left for the caller to step over).
    bool another_item(char close, const char* at_eof, const char* unexpected) {
        skip_ws();
        if (at_end()) fail(at_eof);
        if (s_[i_] == close) return false;
        if (s_[i_] != ',') fail(unexpected);
        advance();
        skip_ws();
        // The check runs after the comma and the white space, so "[1, ]" is refused as a trailing
        // comma instead of being parsed as a missing value.
        if (!at_end() && s_[i_] == close) fail("trailing comma");
        return true;
    }

    nlohmann::json object(int depth, bool on_path) {
        // Only containers count toward the limit. The root is depth 0, so a container nested at
        // depth 128 is refused.
        if (depth >= kMaxDepth) fail("recursion limit exceeded");
        advance();  // {
        nlohmann::json obj = nlohmann::json::object();
        skip_ws();
        if (!at_end() && s_[i_] == '}') {
            // For an empty object the closing brace is found here and recorded before it is
            // stepped over.
            if (is_target(depth, on_path)) object_end = here();
            advance();
            return obj;
        }
        for (;;) {
            skip_ws();
            if (at_end()) fail("EOF while parsing an object");
            if (s_[i_] != '"') fail("key must be a string");
            // Captured before string() moves past the key, so a duplicate is reported at its
            // opening quote.
            TextPosition key_pos = here();
            std::string key = string();
            // The check happens only in build mode, because in scan mode obj is never filled.
            if (!target_ && obj.contains(key)) {
                throw Failure{
                    fmt::format("duplicate field {} at line {} column {}", quote_clipped(key, '`', '`'), key_pos.line, key_pos.column)};
            }
            skip_ws();
            if (at_end() || s_[i_] != ':') fail("expected `:`");
            advance();
            skip_ws();
            bool child = child_on_path(depth, on_path, key);
            nlohmann::json member = value(depth + 1, child);
            if (!target_) obj[std::move(key)] = std::move(member);
            if (another_item('}', "EOF while parsing an object", "expected `,` or `}`")) continue;
            // The closing '}' has not been consumed yet, so here() is the brace itself.
            if (is_target(depth, on_path)) object_end = here();
            advance();
            return obj;
        }
    }

    nlohmann::json array(int depth, bool on_path) {
        if (depth >= kMaxDepth) fail("recursion limit exceeded");
        advance();  // [
        nlohmann::json arr = nlohmann::json::array();
        skip_ws();
        // Arrays never record object_end, even when they are the target.
        if (!at_end() && s_[i_] == ']') {
            advance();
            return arr;
        }
        for (size_t index = 0;; ++index) {
            skip_ws();
            // The index is turned into decimal text so it can match a pointer segment such as "3".
            // The leading on_path test skips building that string off the path.
            bool child = on_path && child_on_path(depth, on_path, std::to_string(index));
            nlohmann::json element = value(depth + 1, child);
            if (!target_) arr.push_back(std::move(element));
            if (another_item(']', "EOF while parsing a list", "expected `,` or `]`")) continue;
            advance();
            return arr;
        }
    }

    // Reads exactly four hex digits of either case, most significant first. "00e9" yields 233.
    unsigned hex4() {
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
            if (at_end()) fail("EOF while parsing a string");
            char c = s_[i_];
            int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
            if (d < 0) fail("invalid escape");
            v = v * 16 + static_cast<unsigned>(d);
            advance();
        }
        return v;
    }

    std::string string() {
        advance();  // opening quote
        std::string out;
        for (;;) {
            if (at_end()) fail("EOF while parsing a string");
            char c = s_[i_];
            if (c == '"') {
                advance();
                return out;
            }
            // Raw bytes below 0x20 are refused, while bytes of 0x80 and above are copied through
            // unchanged.
            if (static_cast<unsigned char>(c) < 0x20) fail("control character (\\u0000-\\u001F) found while parsing a string");
            if (c != '\\') {
                out += c;
                advance();
                continue;
            }
            advance();
            if (at_end()) fail("EOF while parsing a string");
            char e = s_[i_];
            advance();
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    uint32_t cp = hex4();
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (s_.substr(i_, 2) != "\\u") fail("lone leading surrogate in hex escape");
                        advance();
                        advance();
                        uint32_t lo = hex4();
                        if (lo < 0xDC00 || lo > 0xDFFF) fail("invalid unicode code point");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        fail("invalid unicode code point");
                    }
                    append_utf8(out, cp);
                    break;
                }
                default: fail("invalid escape");
            }
        }
    }

    // Follows the JSON number grammar: an optional minus, no leading zeros, and digits required
    // after '.' and after the exponent. Integers without '.' or an exponent become int64 when
    // negative and uint64 otherwise. Any other number, or an integer out of range, becomes a
    // double.
    nlohmann::json number() {
        size_t start = i_;
        bool negative = false, fractional = false;
        if (s_[i_] == '-') {
            negative = true;
            advance();
        }
        auto digits = [&] {
            size_t n = 0;
            while (!at_end() && s_[i_] >= '0' && s_[i_] <= '9') {
                advance();
                ++n;
            }
            return n;
        };
        if (at_end() || s_[i_] < '0' || s_[i_] > '9') fail("expected value");
        // A leading 0 must stand alone, so "01" fails while "0.5" and "0e1" pass.
        if (s_[i_] == '0') {
            advance();
            if (!at_end() && s_[i_] >= '0' && s_[i_] <= '9') fail("invalid number");
        } else {
            digits();
        }
        if (!at_end() && s_[i_] == '.') {
            fractional = true;
            advance();
            if (digits() == 0) fail("invalid number");
        }
        if (!at_end() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            fractional = true;
            advance();
            if (!at_end() && (s_[i_] == '+' || s_[i_] == '-')) advance();
            if (digits() == 0) fail("invalid number");
        }
        std::string text(s_.substr(start, i_ - start));
        if (!fractional) {
            // errno is cleared first because the conversions only set it when they fail.
            // 18446744073709551616 overflows strtoull and falls through to strtod.
            errno = 0;
            if (negative) {
                long long v = std::strtoll(text.c_str(), nullptr, 10);
                if (errno == 0) return static_cast<int64_t>(v);
            } else {
                unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
                if (errno == 0) return static_cast<uint64_t>(v);
            }
        }
        return std::strtod(text.c_str(), nullptr);
    }
};

// "/a/b~1c" to {"a", "b/c"}.
std::vector<std::string> pointer_segments(std::string_view pointer) {
    // Splits a JSON pointer into its unescaped segments. The empty pointer gives no segments,
    // which targets the root. "/a/" gives {"a", ""}.
    std::vector<std::string> out;
    size_t i = 0;
    while (i < pointer.size()) {
        ++i;  // the '/'
        std::string seg;
        while (i < pointer.size() && pointer[i] != '/') {
            // "~1" becomes '/', and any other character after '~' yields '~'. A '~' at the very
            // end is copied as it is.
            if (pointer[i] == '~' && i + 1 < pointer.size()) {
                seg += pointer[i + 1] == '1' ? '/' : '~';
                i += 2;
            } else {
                seg += pointer[i++];
            }
        }
        out.push_back(std::move(seg));
    }
    return out;
}

// Yields an empty string when the position was never found.
std::string position_text(const std::optional<TextPosition>& p) {
    if (!p) return {};
    return fmt::format(" at line {} column {}", p->line, p->column);
}

// The two positions copied out of a finished Reader.
struct Located {
    std::optional<TextPosition> value_start, object_end;
};

// Runs the reader once more with the pointer as its target.
Located locate(std::string_view text, std::string_view pointer) {
    auto segments = pointer_segments(pointer);
    // The reader holds a pointer to segments, so segments must outlive it. Both are local here.
    Reader reader(text, &segments);
    // The scan runs in target mode, so repeated keys do not stop it.
    try {
        reader.document();
    } catch (const Reader::Failure&) {
        // Positions found before a syntax error still hold.
    }
    return {reader.value_start, reader.object_end};
}

}  // namespace

// Each call scans the whole text again.
std::string json_value_position(std::string_view text, std::string_view pointer) {
    return position_text(locate(text, pointer).value_start);
}

std::string json_object_end_position(std::string_view text, std::string_view pointer) {
    return position_text(locate(text, pointer).object_end);
}

// Escapes each character of the key on its own, so nothing is escaped twice. Pointer "/a" with key
// "x/y~" gives "/a/x~1y~0".
std::string json_pointer_child(const std::string& pointer, const std::string& key) {
    std::string out = pointer + "/";
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

// Build mode: no target, so values are kept and repeated keys are refused.
Result<nlohmann::json> read_json_strict(std::string_view text) {
    try {
        return Reader(text, nullptr).document();
    } catch (const Reader::Failure& f) {
        return Error{f.message};
    }
}

}  // namespace quillet
