/*
 * Keeps T at variant index 0 and Error at 1; calling value() or error() on the other alternative
 * throws std::bad_variant_access. The implicit constructors let a function return a T or
 * Error{...} directly.
 */
#pragma once
// Operation results: a value or an error text.

#include <string>
#include <utility>
#include <variant>

namespace quillet {

struct Error {
    std::string message;
};

template <class T>
class Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Error error) : v_(std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return std::get<0>(v_); }
    T& value() & { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    const std::string& error() const { return std::get<1>(v_).message; }

private:
    std::variant<T, Error> v_;
};

struct Unit {};

using Status = Result<Unit>;

inline Status ok_status() { return Unit{}; }

}  // namespace quillet
