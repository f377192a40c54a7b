#pragma once
// Operation results: a value or an error text.

#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace quillet {

struct Error {
    std::string message;
};

// A result that is ignored is a compile warning: act on it, or pass it to discard().
template <class T>
class [[nodiscard]] Result {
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

// Drops a result on purpose; `why` says at the call site why nothing more is
// to be done with it (for example: the callee has logged the failure).
template <class T>
void discard(const Result<T>&, std::string_view /*why*/) {}

}  // namespace quillet
