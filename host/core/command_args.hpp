#pragma once
// Decoding of a command's argument object before its body runs.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace quillet {

// Thrown by Args on a missing or mistyped key; the dispatcher turns it into the call's error.
struct ArgError {
    std::string message;
};

class Args {
public:
    Args(std::string command, const nlohmann::json& object) : command_(std::move(command)), obj_(object) {}

    const std::string& command() const { return command_; }

    // The value of a required key (any JSON type); fails when absent or null.
    const nlohmann::json& required(const char* key) const;
    bool required_bool(const char* key) const;
    std::string required_string(const char* key) const;
    // Absent or null give nullopt (nullptr for optional).
    const nlohmann::json* optional(const char* key) const { return find(key); }
    std::optional<bool> optional_bool(const char* key) const;
    std::optional<std::string> optional_string(const char* key) const;
    std::optional<uint64_t> optional_u64(const char* key) const;
    std::optional<double> optional_number(const char* key) const;

    // Error text for a key whose value has the wrong type.
    [[noreturn]] void wrong_type(const char* key, const std::string& detail) const;

private:
    const nlohmann::json* find(const char* key) const;
    std::string command_;
    const nlohmann::json& obj_;
};

}  // namespace quillet
