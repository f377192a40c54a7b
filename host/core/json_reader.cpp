#include "json_reader.hpp"

#include <cstdint>
#include <cstdlib>
#include <fmt/format.h>
#include <set>

namespace quillet {

namespace {

constexpr int kMaxDepth = 128;  // deeper nesting is refused rather than risking the stack

class Reader {
public:
    explicit Reader(std::string_view text) : s_(text) {}

    nlohmann::json document(JsonPositions& pos) {
        pos_ = &pos;
        skip_ws();
        nlohmann::json v = value("", 0);
        skip_ws();
        if (i_ < s_.size()) fail("trailing characters");
        return v;
    }

    struct Failure {
        std::string message;
    };

private:
    std::string_view s_;
    size_t i_ = 0;
    int line_ = 1;
    size_t line_start_ = 0;
    JsonPositions* pos_ = nullptr;

    TextPosition here() const { return {line_, static_cast<int>(i_ - line_start_) + 1}; }

    [[noreturn]] void fail(const std::string& what) const {
        auto p = here();
        throw Failure{fmt::format("{} at line {} column {}", what, p.line, p.column)};
    }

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

    void expect_word(std::string_view w) {
        if (s_.substr(i_, w.size()) != w) fail("expected value");
        for (size_t k = 0; k < w.size(); ++k) advance();
    }

    nlohmann::json value(const std::string& ptr, int depth) {
        if (at_end()) fail("EOF while parsing a value");
        pos_->value_start[ptr] = here();
        switch (s_[i_]) {
            case '{': return object(ptr, depth);
            case '[': return array(ptr, depth);
            case '"': return string();
            case 't': expect_word("true"); return true;
            case 'f': expect_word("false"); return false;
            case 'n': expect_word("null"); return nullptr;
            default: return number();
        }
    }

    nlohmann::json object(const std::string& ptr, int depth) {
        if (depth >= kMaxDepth) fail("recursion limit exceeded");
        advance();  // {
        nlohmann::json obj = nlohmann::json::object();
        std::set<std::string> seen;
        skip_ws();
        if (!at_end() && s_[i_] == '}') {
            pos_->object_end[ptr] = here();
            advance();
            return obj;
        }
        for (;;) {
            skip_ws();
            if (at_end()) fail("EOF while parsing an object");
            if (s_[i_] != '"') fail("key must be a string");
            TextPosition key_pos = here();
            std::string key = string();
            if (!seen.insert(key).second) {
                throw Failure{fmt::format("duplicate field `{}` at line {} column {}", key, key_pos.line, key_pos.column)};
            }
            skip_ws();
            if (at_end() || s_[i_] != ':') fail("expected `:`");
            advance();
            skip_ws();
            obj[key] = value(json_pointer_child(ptr, key), depth + 1);
            skip_ws();
            if (at_end()) fail("EOF while parsing an object");
            if (s_[i_] == ',') {
                advance();
                skip_ws();
                if (!at_end() && s_[i_] == '}') fail("trailing comma");
                continue;
            }
            if (s_[i_] == '}') {
                pos_->object_end[ptr] = here();
                advance();
                return obj;
            }
            fail("expected `,` or `}`");
        }
    }

    nlohmann::json array(const std::string& ptr, int depth) {
        if (depth >= kMaxDepth) fail("recursion limit exceeded");
        advance();  // [
        nlohmann::json arr = nlohmann::json::array();
        skip_ws();
        if (!at_end() && s_[i_] == ']') {
            advance();
            return arr;
        }
        for (;;) {
            skip_ws();
            arr.push_back(value(ptr + "/" + std::to_string(arr.size()), depth + 1));
            skip_ws();
            if (at_end()) fail("EOF while parsing a list");
            if (s_[i_] == ',') {
                advance();
                skip_ws();
                if (!at_end() && s_[i_] == ']') fail("trailing comma");
                continue;
            }
            if (s_[i_] == ']') {
                advance();
                return arr;
            }
            fail("expected `,` or `]`");
        }
    }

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

    static void append_utf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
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

std::string at(const std::map<std::string, TextPosition>& m, const std::string& ptr) {
    auto it = m.find(ptr);
    if (it == m.end()) return {};
    return fmt::format(" at line {} column {}", it->second.line, it->second.column);
}

}  // namespace

std::string JsonPositions::at_value(const std::string& pointer) const { return at(value_start, pointer); }

std::string JsonPositions::at_object_end(const std::string& pointer) const { return at(object_end, pointer); }

std::string json_pointer_child(const std::string& pointer, const std::string& key) {
    std::string out = pointer + "/";
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

Result<ParsedJson> read_json_strict(std::string_view text) {
    ParsedJson parsed;
    try {
        parsed.value = Reader(text).document(parsed.positions);
    } catch (const Reader::Failure& f) {
        return Error{f.message};
    }
    return parsed;
}

}  // namespace quillet
