#include "commands.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "text_clip.hpp"

namespace quillet {

namespace {

// A handler that throws fails its call instead of ending the process.
Error handler_failed(const std::string& name, const std::string& what) {
    spdlog::warn("Command {} failed: {}", name, what);
    return Error{fmt::format("Command {} failed: {}", name, what)};
}

}  // namespace

void CommandCatalogue::add(std::string name, CommandHandler handler) { handlers_[std::move(name)] = std::move(handler); }

bool CommandCatalogue::contains(std::string_view name) const { return handlers_.find(name) != handlers_.end(); }

Result<nlohmann::ordered_json> CommandCatalogue::dispatch(const std::string& caller, const std::string& name,
                                                  std::string_view args_text) const {
    auto it = handlers_.find(name);
    if (it == handlers_.end()) return Error{fmt::format("Command {} not found", name)};
    spdlog::debug("Command {} from {}", name, caller);
    nlohmann::json args = nlohmann::json::parse(args_text.empty() ? std::string_view("{}") : args_text, nullptr, false);
    if (args.is_discarded() || !args.is_object())
        return Error{fmt::format("invalid args for command `{}`: expected a JSON object", name)};
    try {
        return it->second(CommandCall{caller, Args(name, args)});
    } catch (const ArgError& e) {
        return Error{e.message};
    } catch (const std::exception& e) {
        return handler_failed(name, clip_text(e.what(), kClipErrorBytes));
    } catch (...) {
        return handler_failed(name, "unknown exception");
    }
}

}  // namespace quillet
