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
    // A command that answers at once (it may wait briefly on the event loop).
    void add(std::string name, CommandHandler handler);
    // A command that may wait for as long as the network or the user takes (a
    // download, a dialog, the browser): it runs apart from the quick ones, so
    // that however many of these wait, the quick commands still answer.
    void add_slow(std::string name, CommandHandler handler);
    bool contains(std::string_view name) const;
    // Whether the command was added with add_slow (false for unknown names).
    bool is_slow(std::string_view name) const;

    // Decodes the argument text and runs the handler. Errors: "Command {} not
    // found", arguments nested deeper than kMaxViewJsonDepth, "command {}
    // missing required key {}", a decoding error, the
    // handler's own error text, or "Command {} failed: {}" when the handler
    // threw (also logged). Safe to call from several threads at once.
    Result<nlohmann::ordered_json> dispatch(const std::string& caller, const std::string& name, std::string_view args_text) const;

private:
    struct Entry {
        CommandHandler handler;
        bool slow = false;
    };
    std::map<std::string, Entry, std::less<>> handlers_;
};

}  // namespace quillet
