/*
 * Looks up a command handler by name, bounds and parses the argument text, then runs the handler.
 * Every failure becomes an Error result rather than an exception: an unknown name, arguments
 * nested too deep or not a JSON object, an argument error, or anything the handler throws.
 * Handlers and their slow flag share one map entry keyed by name.
 */
#include "commands.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "json_depth.hpp"
#include "text_clip.hpp"

namespace quillet {

namespace {

// A handler that throws fails its call instead of ending the process.
Error handler_failed(const std::string& name, const std::string& what) {
    spdlog::warn("Command {} failed: {}", name, what);
    return Error{fmt::format("Command {} failed: {}", name, what)};
}

}  // namespace

// Adding a name twice replaces the earlier handler and its slow flag, here and in add_slow.
void CommandCatalogue::add(std::string name, CommandHandler handler) { handlers_[std::move(name)] = {std::move(handler), false}; }

void CommandCatalogue::add_slow(std::string name, CommandHandler handler) { handlers_[std::move(name)] = {std::move(handler), true}; }

// The transparent comparator std::less<> lets find take a string_view without building a
// std::string.
bool CommandCatalogue::contains(std::string_view name) const { return handlers_.find(name) != handlers_.end(); }

bool CommandCatalogue::is_slow(std::string_view name) const {
    auto it = handlers_.find(name);
    return it != handlers_.end() && it->second.slow;
}

Result<nlohmann::ordered_json> CommandCatalogue::dispatch(const std::string& caller, const std::string& name,
                                                          std::string_view args_text) const {
    auto it = handlers_.find(name);
    if (it == handlers_.end()) return Error{fmt::format("Command {} not found", name)};
    spdlog::debug("Command {} from {}", name, caller);
    // Measured before parsing: everything after the parse may walk the value recursively.
    if (json_text_depth(args_text) > kMaxViewJsonDepth)
        return Error{fmt::format("invalid args for command `{}`: nested more than {} levels deep", name, kMaxViewJsonDepth)};
    // Empty text counts as "{}", so a command sent without arguments gets an empty object. The
    // false argument makes bad text yield a discarded value instead of throwing.
    nlohmann::json args = nlohmann::json::parse(args_text.empty() ? std::string_view("{}") : args_text, nullptr, false);
    if (args.is_discarded() || !args.is_object()) return Error{fmt::format("invalid args for command `{}`: expected a JSON object", name)};
    try {
        return it->second.handler(CommandCall{caller, Args(name, args)});
    } catch (const ArgError& e) {
        return Error{e.message};
    } catch (const std::exception& e) {
        // The exception text is clipped to kClipErrorBytes before it is both logged and returned.
        return handler_failed(name, clip_text(e.what(), kClipErrorBytes));
    } catch (...) {
        return handler_failed(name, "unknown exception");
    }
}

}  // namespace quillet
