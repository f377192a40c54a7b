/*
 * Turns the program's arguments into a LaunchCommand and maps verbs to their flags and back.
 * parse_launch_args reads arguments left to right. "--help"/"-h" and "--version" return at once,
 * one verb flag is allowed, "--webEngineArgs" passes itself and everything after it on, and Qt
 * options are checked against three name lists and gathered into toolkit_args. Anything else
 * becomes Misuse. kVerbs is the one table behind verb_of, verb_flag and request_verb, so a flag
 * reads the same on the command line and in a request.
 */
#include "launch_verbs.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "common/printable_text.hpp"

namespace quillet {

namespace {

// Each verb paired with its flag. Lookups go both ways by linear search, so order does not matter.
constexpr std::array<std::pair<LaunchVerb, std::string_view>, 5> kVerbs{{
    {LaunchVerb::Toggle, "--toggle"},
    {LaunchVerb::ClickThrough, "--click-through"},
    {LaunchVerb::Whiteboard, "--whiteboard"},
    {LaunchVerb::Clear, "--clear"},
    {LaunchVerb::Undo, "--undo"},
}};

// Qt's options that take a value, after "=" or as the next argument.
constexpr std::array<std::string_view, 12> kToolkitValueOptions{
    "style",        "stylesheet", "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "session",    "display",  "geometry",
};
// Qt's options whose value is only ever written after "=".
constexpr std::array<std::string_view, 3> kToolkitJoinedOptions{"qmljsdebugger", "dialogs", "fontengine"};
// Options that take no value at all, so "-reverse=1" is refused.
constexpr std::array<std::string_view, 2> kToolkitFlags{"widgetcount", "reverse"};
// Everything after it is the web engine's own command line.
constexpr std::string_view kWebEngineArgs = "--webEngineArgs";

// Exact, case-sensitive match on the option name with its dashes removed.
template <size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::optional<LaunchVerb> verb_of(std::string_view arg) {
    for (const auto& [verb, flag] : kVerbs)
        if (flag == arg) return verb;
    return std::nullopt;
}

LaunchCommand misuse(std::string problem) {
    LaunchCommand command;
    command.kind = LaunchCommand::Kind::Misuse;
    command.problem = std::move(problem);
    return command;
}

}  // namespace

// Returns an empty view only for a verb missing from kVerbs.
std::string_view verb_flag(LaunchVerb verb) {
    for (const auto& [v, flag] : kVerbs)
        if (v == verb) return flag;
    return {};
}

LaunchCommand parse_launch_args(const std::vector<std::string>& args) {
    LaunchCommand command;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Earlier unknown arguments have already returned, so ["--bogus", "-h"] is a misuse while
        // ["-h", "--bogus"] is help.
        if (arg == "--help" || arg == "-h") {
            command.kind = LaunchCommand::Kind::Help;
            return command;
        }
        if (arg == "--version") {
            command.kind = LaunchCommand::Kind::Version;
            return command;
        }
        if (auto verb = verb_of(arg)) {
            // A second verb is refused even when it repeats the first.
            if (command.verb) return misuse("only one verb at a time: " + printable_text(arg));
            command.verb = verb;
            continue;
        }
        if (arg == kWebEngineArgs) {
            // The marker itself is kept and the rest is forwarded unchecked.
            command.toolkit_args.insert(command.toolkit_args.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        // Qt reads its options with one dash or two.
        std::string_view option(arg);
        // "-style" and "--style" both give "style". A lone "-" or an argument without a dash
        // leaves the name empty, which ends as an unknown argument.
        if (option.size() > 1 && option[0] == '-')
            option.remove_prefix(option.size() > 2 && option[1] == '-' ? 2 : 1);
        else
            option = {};
        auto equals = option.find('=');
        std::string_view name = option.substr(0, equals);
        bool joined = equals != std::string_view::npos;
        // With the value in the next argument, "-style fusion" takes both entries, and that next
        // argument is taken as it is even if it starts with a dash.
        if (!name.empty() && listed(kToolkitValueOptions, name) && !joined) {
            if (i + 1 == args.size()) return misuse("missing value for " + printable_text(arg));
            command.toolkit_args.push_back(arg);
            command.toolkit_args.push_back(args[++i]);
        } else if (!name.empty() && ((joined && (listed(kToolkitValueOptions, name) || listed(kToolkitJoinedOptions, name))) ||
                                     (!joined && listed(kToolkitFlags, name)))) {
            command.toolkit_args.push_back(arg);
        } else {
            return misuse("unknown argument: " + printable_text(arg));
        }
    }
    return command;
}

std::string launch_usage() {
    return "Usage: quillet [VERB]\n"
           "\n"
           "Starts Quillet, or hands the verb to the Quillet already running and ends.\n"
           "Without a verb, starting Quillet again toggles drawing.\n"
           "\n"
           "Verbs:\n"
           "  --toggle          toggle drawing, as the drawing shortcut does\n"
           "  --click-through   toggle click-through while drawing, as its shortcut does\n"
           "  --whiteboard      toggle the whiteboard; while hidden, start drawing on it\n"
           "  --clear           clear the drawing while the overlay is shown\n"
           "  --undo            undo the last change while the overlay is shown\n"
           "  --help            print this help and exit\n"
           "  --version         print the version and exit\n"
           "\n"
           "With no Quillet running, Quillet starts first: --toggle then shows the overlay\n"
           "and --whiteboard shows it on the whiteboard.\n"
           "Qt's own options (-platform, -display, -style, ...) are passed on to Qt.\n";
}

// The first element is the program itself, followed by at most one verb flag.
std::vector<std::string> launch_request_args(const std::string& program, std::optional<LaunchVerb> verb) {
    std::vector<std::string> args{program};
    if (verb) args.emplace_back(verb_flag(*verb));
    return args;
}

// Only the text after the last '|' counts. "a|b|--undo" gives Undo, while "x|" or text with no bar
// gives none.
std::optional<LaunchVerb> request_verb(std::string_view request) {
    auto bar = request.rfind('|');
    if (bar == std::string_view::npos) return std::nullopt;
    return verb_of(request.substr(bar + 1));
}

}  // namespace quillet
