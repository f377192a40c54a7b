#pragma once
// The catalogue of view-to-host commands: name to handler, with argument
// decoding before a body runs.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "command_args.hpp"
#include "common/result.hpp"

namespace quillet {

struct CommandCall {
    std::string caller;  // label of the calling view's window
    Args args;
};

using CommandHandler = std::function<Result<nlohmann::ordered_json>(const CommandCall&)>;

class CommandCatalogue {
public:
    void add(std::string name, CommandHandler handler);
    bool contains(std::string_view name) const;

    // Decodes the argument text and runs the handler. Errors: "Command {} not
    // found", "command {} missing required key {}", a decoding error, the
    // handler's own error text, or "Command {} failed: {}" when the handler
    // threw (also logged). Safe to call from several threads at once.
    Result<nlohmann::ordered_json> dispatch(const std::string& caller, const std::string& name, std::string_view args_text) const;

private:
    std::map<std::string, CommandHandler, std::less<>> handlers_;
};

}  // namespace quillet
