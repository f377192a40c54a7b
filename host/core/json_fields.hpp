#pragma once
// Records mapped to JSON through one table of fields. Each field names its
// key, its member, the codec that reads and writes the value, its defaults
// and its normalisation; reading, writing, the default record and the
// normalisation of a record all follow the table. Reading is strict: a wrong
// type, an unknown enumeration value or a missing required key fails with a
// message naming it (and, for file text, its line and column); keys the table
// does not know are ignored. Writing follows the table's order. A file-only
// field lives in the file alone: the views' form of a record (command
// arguments, answers and events) neither reads nor writes it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "common/result.hpp"
#include "json_reader.hpp"

namespace quillet::json_fields {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Thrown while reading; read() turns it into the call's Error.
struct ReadFailure {
    std::string message;
};

// Reads single values, failing with the messages people see for a wrong file.
class Reader {
public:
    // text: the file the value was parsed from, to name positions; nullopt for command arguments.
    explicit Reader(std::optional<std::string_view> text) : text_(text) {}

    // Command arguments come from the views; only a file carries file-only fields.
    bool reading_file() const { return text_.has_value(); }

    [[noreturn]] void fail_at(const std::string& ptr, const std::string& what) const;
    [[noreturn]] void missing(const std::string& object_ptr, const char* key) const;
    void object(const Json& v, const std::string& ptr, std::string_view type_name) const;
    bool boolean(const Json& v, const std::string& ptr) const;
    std::string string(const Json& v, const std::string& ptr) const;
    double number(const Json& v, const std::string& ptr) const;
    uint32_t u32(const Json& v, const std::string& ptr) const;
    // `names` lists the lower-case wire names of an enumeration in its order.
    size_t one_of(const Json& v, const std::string& ptr, const std::string_view* names, size_t count) const;

private:
    std::optional<std::string_view> text_;
};

// Codecs: Value is the member's type; read() throws ReadFailure through the Reader.
struct Bool {
    using Value = bool;
    bool read(const Reader& r, const Json& v, const std::string& ptr) const { return r.boolean(v, ptr); }
    OrderedJson write(bool b) const { return b; }
};

struct String {
    using Value = std::string;
    std::string read(const Reader& r, const Json& v, const std::string& ptr) const { return r.string(v, ptr); }
    OrderedJson write(const std::string& s) const { return s; }
};

// A 64-bit float, written with a fraction part (15.0).
struct Number {
    using Value = double;
    double read(const Reader& r, const Json& v, const std::string& ptr) const { return r.number(v, ptr); }
    OrderedJson write(double d) const { return d; }
};

struct U32 {
    using Value = uint32_t;
    uint32_t read(const Reader& r, const Json& v, const std::string& ptr) const { return r.u32(v, ptr); }
    OrderedJson write(uint32_t n) const { return n; }
};

// An enumeration written as one of its names; the names follow the enumerators' order.
template <class E, size_t N>
struct Enum {
    using Value = E;
    std::array<std::string_view, N> names;
    E read(const Reader& r, const Json& v, const std::string& ptr) const { return static_cast<E>(r.one_of(v, ptr, names.data(), N)); }
    OrderedJson write(E e) const { return std::string(names[static_cast<size_t>(e)]); }
    std::optional<E> find(std::string_view name) const {
        for (size_t i = 0; i < N; ++i)
            if (names[i] == name) return static_cast<E>(i);
        return std::nullopt;
    }
};

template <class E, class... S>
constexpr Enum<E, sizeof...(S)> enumeration(S... names) {
    return {{std::string_view(names)...}};
}

// JSON null reads as unset and unset is written as null.
template <class C>
struct Nullable {
    using Value = std::optional<typename C::Value>;
    C inner;
    Value read(const Reader& r, const Json& v, const std::string& ptr) const {
        if (v.is_null()) return std::nullopt;
        return inner.read(r, v, ptr);
    }
    OrderedJson write(const Value& v) const { return v ? inner.write(*v) : OrderedJson(nullptr); }
};

template <class C>
Nullable<C> nullable(C codec) {
    return {std::move(codec)};
}

enum class Presence { Optional, Required };     // Required: a missing key fails the read
enum class Written { Always, WhenSet, Never };  // WhenSet: an unset optional is left out
enum class Form { File, Views };                // Views: command arguments, answers and events
// What setting one field of a record from the views came to.
enum class FieldSet { Set, UnknownKey, NotWritable };

template <class R, class C>
struct Field {
    using Value = typename C::Value;
    const char* key;
    Value R::*member;
    C codec;
    Value initial;       // in the default record
    Value when_missing;  // when a present object lacks the key
    Presence presence = Presence::Optional;
    Written written = Written::Always;
    void (*normalise)(Value&) = nullptr;
    bool file_only = false;

    Field missing_as(Value v) const {
        return with([&](Field& f) { f.when_missing = std::move(v); });
    }
    Field required() const {
        return with([](Field& f) { f.presence = Presence::Required; });
    }
    Field read_only() const {
        return with([](Field& f) { f.written = Written::Never; });
    }
    Field omitted_when_unset() const {
        return with([](Field& f) { f.written = Written::WhenSet; });
    }
    Field normalised_by(void (*fn)(Value&)) const {
        return with([&](Field& f) { f.normalise = fn; });
    }
    Field only_in_file() const {
        return with([](Field& f) { f.file_only = true; });
    }

private:
    template <class F>
    Field with(F&& change) const {
        Field copy = *this;
        change(copy);
        return copy;
    }
};

// A field whose default is the same in the default record and for a missing key.
template <class R, class C>
Field<R, C> field(const char* key, typename C::Value R::*member, C codec, std::type_identity_t<typename C::Value> initial) {
    return {key, member, std::move(codec), initial, initial};
}

// A record's fields in their written order. A table is itself a codec, so a
// record can be a field of another.
template <class R, class... F>
class Table {
public:
    using Value = R;

    Table(const char* type_name, F... fields) : type_name_(type_name), fields_(std::move(fields)...) {}

    R defaults() const {
        R out{};
        each([&](const auto& f) { out.*f.member = f.initial; });
        return out;
    }

    // A file-only field of a record from the views takes its missing-key value.
    R read(const Reader& r, const Json& v, const std::string& ptr) const {
        r.object(v, ptr, type_name_);
        R out{};
        each([&](const auto& f) { out.*f.member = f.file_only && !r.reading_file() ? f.when_missing : read_field(f, r, v, ptr); });
        return out;
    }

    OrderedJson write(const R& record, Form form = Form::File) const {
        OrderedJson out = OrderedJson::object();
        each([&](const auto& f) {
            const auto& value = record.*f.member;
            if (f.written == Written::Never || (f.file_only && form == Form::Views)) return;
            if constexpr (requires { value.has_value(); }) {
                if (f.written == Written::WhenSet && !value.has_value()) return;
            }
            if constexpr (requires { f.codec.write(value, form); })
                out[f.key] = f.codec.write(value, form);
            else
                out[f.key] = f.codec.write(value);
        });
        return out;
    }

    // Copies the file-only fields of `stored` into `record`, nested records
    // included: a record from the views keeps what only the file sets.
    void keep_file_only(R& record, const R& stored) const {
        each([&](const auto& f) {
            if (f.file_only)
                record.*f.member = stored.*f.member;
            else if constexpr (requires { f.codec.keep_file_only(record.*f.member, stored.*f.member); })
                f.codec.keep_file_only(record.*f.member, stored.*f.member);
        });
    }

    // Reads `value` into the field named `key`, as the views send it: a
    // file-only field and a field that is never written (a legacy input) are
    // not theirs to set. A value the field's codec refuses throws ReadFailure.
    FieldSet set_field(R& record, std::string_view key, const Json& value, const Reader& r) const {
        FieldSet outcome = FieldSet::UnknownKey;
        each([&](const auto& f) {
            if (key != f.key) return;
            if (f.file_only || f.written == Written::Never) {
                outcome = FieldSet::NotWritable;
                return;
            }
            record.*f.member = f.codec.read(r, value, json_pointer_child("", f.key));
            outcome = FieldSet::Set;
        });
        return outcome;
    }

    // Runs every field's own normalisation.
    void normalise(R& record) const {
        each([&](const auto& f) {
            if (f.normalise) f.normalise(record.*f.member);
        });
    }

private:
    template <class Fn>
    void each(Fn&& fn) const {
        std::apply([&](const auto&... f) { (fn(f), ...); }, fields_);
    }

    template <class Fd>
    static typename Fd::Value read_field(const Fd& f, const Reader& r, const Json& object, const std::string& ptr) {
        auto it = object.find(f.key);
        if (it != object.end()) return f.codec.read(r, *it, json_pointer_child(ptr, f.key));
        if (f.presence == Presence::Required) r.missing(ptr, f.key);
        return f.when_missing;
    }

    const char* type_name_;
    std::tuple<F...> fields_;
};

template <class R, class... F>
Table<R, F...> table(const char* type_name, F... fields) {
    return Table<R, F...>(type_name, std::move(fields)...);
}

// Reads a value with a codec; text names positions in messages (nullopt: no positions).
template <class C>
Result<typename C::Value> read(const C& codec, const Json& value, std::optional<std::string_view> text) {
    try {
        return codec.read(Reader(text), value, "");
    } catch (const ReadFailure& e) {
        return Error{e.message};
    }
}

}  // namespace quillet::json_fields
