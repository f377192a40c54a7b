#pragma once
// The command line: verbs a launch hands to the running Quillet (or acts on
// itself when none runs), the help text, and the verb carried by a request.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

enum class LaunchVerb { Toggle, ClickThrough, Whiteboard, Clear, Undo };

// The verb's flag on the command line and in a request ("--toggle").
std::string_view verb_flag(LaunchVerb verb);

// What a command line asks for.
struct LaunchCommand {
    enum class Kind {
        Run,      // start, or hand the verb (if any) to the running copy
        Help,     // print the usage on standard output and end with 0
        Version,  // print the version on standard output and end with 0
        Misuse,   // print `problem` and the usage on standard error and end with 2
    };
    Kind kind = Kind::Run;
    std::optional<LaunchVerb> verb;
    // The toolkit's own options with their values, in their order (given to Qt, kept on a restart).
    std::vector<std::string> toolkit_args;
    std::string problem;
};

// Reads the arguments after the program name: at most one verb, "--help"
// ("-h"), "--version", and Qt's own options (one or two dashes, a value after "=" or as
// the next argument; "--webEngineArgs" passes everything after it on).
// Anything else is a misuse.
LaunchCommand parse_launch_args(const std::vector<std::string>& args);

// The help text, ending with a line break.
std::string launch_usage();

// The arguments a launch hands to the running copy: the program, then the
// verb if any. The toolkit's options concern only a copy that starts, so
// nothing after the program but a verb can be read as one.
std::vector<std::string> launch_request_args(const std::string& program, std::optional<LaunchVerb> verb);

// The verb a request carries: its last "|"-separated field when that is a
// verb's flag. A plain launch's request carries none.
std::optional<LaunchVerb> request_verb(std::string_view request);

}  // namespace quillet
