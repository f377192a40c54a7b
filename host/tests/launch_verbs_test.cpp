/*
 * Tests the launch command line parser, its usage text, and the request a second launch hands to
 * the running copy. parse_launch_args sorts arguments into a run with at most one verb, help,
 * version or misuse, and passes toolkit options through. launch_request_args and
 * instance_request_text build a bar-separated request. request_verb must recover the verb from
 * that request even when the directory, the program path or toolkit values contain bars or verb
 * flags.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/launch_verbs.hpp"
#include "core/single_instance.hpp"

using namespace quillet;
using ::testing::HasSubstr;

namespace {

using Kind = LaunchCommand::Kind;
using Args = std::vector<std::string>;

// problem is the exact misuse text and stays empty otherwise; verb and toolkit are checked only
// when kind is Run.
struct ParseCase {
    const char* name;
    Args args;
    Kind kind;
    std::optional<LaunchVerb> verb;
    Args toolkit;
    std::string problem;
};

TEST(LaunchArgs, ACommandLineIsAVerbHelpOrAMisuseAndTheToolkitKeepsItsOptions) {
    // Help and version beat an earlier verb, but the first unknown argument beats a later help.
    // Verbs match only with two dashes and in lower case. A toolkit option such as -platform takes
    // the next argument as its value, so that value is never read as a verb. After --webEngineArgs
    // every argument goes to the toolkit. Control characters appear escaped in the problem text.
    const std::vector<ParseCase> cases = {
        {"plain", {}, Kind::Run, std::nullopt, {}, ""},
        {"toggle", {"--toggle"}, Kind::Run, LaunchVerb::Toggle, {}, ""},
        {"click-through", {"--click-through"}, Kind::Run, LaunchVerb::ClickThrough, {}, ""},
        {"whiteboard", {"--whiteboard"}, Kind::Run, LaunchVerb::Whiteboard, {}, ""},
        {"clear", {"--clear"}, Kind::Run, LaunchVerb::Clear, {}, ""},
        {"undo", {"--undo"}, Kind::Run, LaunchVerb::Undo, {}, ""},
        {"help", {"--help"}, Kind::Help, std::nullopt, {}, ""},
        {"short help", {"-h"}, Kind::Help, std::nullopt, {}, ""},
        {"help after a verb", {"--undo", "--help"}, Kind::Help, std::nullopt, {}, ""},
        {"version", {"--version"}, Kind::Version, std::nullopt, {}, ""},
        {"version after a verb", {"--toggle", "--version"}, Kind::Version, std::nullopt, {}, ""},
        {"unknown verb", {"--bogus"}, Kind::Misuse, std::nullopt, {}, "unknown argument: --bogus"},
        {"verb in another case", {"--Toggle"}, Kind::Misuse, std::nullopt, {}, "unknown argument: --Toggle"},
        {"verb with one dash", {"-toggle"}, Kind::Misuse, std::nullopt, {}, "unknown argument: -toggle"},
        {"verb without dashes", {"toggle"}, Kind::Misuse, std::nullopt, {}, "unknown argument: toggle"},
        {"verb then unknown", {"--toggle", "--bogus"}, Kind::Misuse, std::nullopt, {}, "unknown argument: --bogus"},
        {"unknown then verb", {"stray", "--clear"}, Kind::Misuse, std::nullopt, {}, "unknown argument: stray"},
        {"unknown before help", {"--bogus", "--help"}, Kind::Misuse, std::nullopt, {}, "unknown argument: --bogus"},
        {"two verbs", {"--clear", "--undo"}, Kind::Misuse, std::nullopt, {}, "only one verb at a time: --undo"},
        {"the same verb twice", {"--toggle", "--toggle"}, Kind::Misuse, std::nullopt, {}, "only one verb at a time: --toggle"},
        {"empty argument", {""}, Kind::Misuse, std::nullopt, {}, "unknown argument: "},
        {"lone dash", {"-"}, Kind::Misuse, std::nullopt, {}, "unknown argument: -"},
        {"control characters", {"\x1b[2J\n"}, Kind::Misuse, std::nullopt, {}, "unknown argument: \\x1b[2J\\n"},
        {"toolkit option before a verb", {"-platform", "xcb", "--toggle"}, Kind::Run, LaunchVerb::Toggle, {"-platform", "xcb"}, ""},
        {"toolkit option after a verb", {"--clear", "--display", ":1"}, Kind::Run, LaunchVerb::Clear, {"--display", ":1"}, ""},
        {"toolkit options joined and flags",
         {"-style=fusion", "-reverse", "--undo", "-qmljsdebugger=port:1234"},
         Kind::Run,
         LaunchVerb::Undo,
         {"-style=fusion", "-reverse", "-qmljsdebugger=port:1234"},
         ""},
        {"a toolkit value is never a verb", {"-qwindowtitle", "--toggle"}, Kind::Run, std::nullopt, {"-qwindowtitle", "--toggle"}, ""},
        {"toolkit option without its value", {"--toggle", "-platform"}, Kind::Misuse, std::nullopt, {}, "missing value for -platform"},
        {"toolkit flag given a value", {"-reverse=1"}, Kind::Misuse, std::nullopt, {}, "unknown argument: -reverse=1"},
        {"toolkit option only joined", {"-qmljsdebugger", "x"}, Kind::Misuse, std::nullopt, {}, "unknown argument: -qmljsdebugger"},
        {"the web engine's own line",
         {"--whiteboard", "--webEngineArgs", "--remote-debugging-port=9222", "--toggle"},
         Kind::Run,
         LaunchVerb::Whiteboard,
         {"--webEngineArgs", "--remote-debugging-port=9222", "--toggle"},
         ""},
    };
    for (const auto& c : cases) {
        // Tags every failure in this iteration with the case name.
        SCOPED_TRACE(c.name);
        auto command = parse_launch_args(c.args);
        EXPECT_EQ(command.kind, c.kind);
        EXPECT_EQ(command.problem, c.problem);
        // Help, version and misuse are judged only by kind and problem.
        if (c.kind != Kind::Run) continue;
        EXPECT_EQ(command.verb, c.verb);
        EXPECT_EQ(command.toolkit_args, c.toolkit);
    }
}

TEST(LaunchArgs, TheUsageNamesEveryVerb) {
    auto usage = launch_usage();
    // Each flag must appear with two spaces before it and one after, as a usage line listing it
    // would show.
    for (auto verb : {LaunchVerb::Toggle, LaunchVerb::ClickThrough, LaunchVerb::Whiteboard, LaunchVerb::Clear, LaunchVerb::Undo})
        EXPECT_THAT(usage, HasSubstr("  " + std::string(verb_flag(verb)) + " ")) << verb_flag(verb);
    EXPECT_THAT(usage, HasSubstr("--help"));
    EXPECT_THAT(usage, HasSubstr("--version"));
}

// The request as main sends it: the directory, the program and the verb.
std::string request_for(const std::string& dir, const Args& args) {
    // The program path holds a bar, so the verb cannot be found by counting bars alone.
    return instance_request_text(dir, launch_request_args("/opt/quillet|x/quillet", parse_launch_args(args).verb));
}

TEST(LaunchRequest, TheRunningCopyReadsTheVerbWhateverBarsOrVerbsTheDirectoryAndOptionsHold) {
    const std::vector<std::pair<Args, std::optional<LaunchVerb>>> cases = {
        {{}, std::nullopt},
        {{"--toggle"}, LaunchVerb::Toggle},
        {{"--click-through"}, LaunchVerb::ClickThrough},
        {{"--whiteboard", "-qwindowtitle", "a|--clear"}, LaunchVerb::Whiteboard},
        {{"--clear", "-platform", "xcb"}, LaunchVerb::Clear},
        {{"--undo"}, LaunchVerb::Undo},
        {{"-qwindowtitle", "--clear"}, std::nullopt},
    };
    // The directories include one holding a bar and a verb flag, and an empty one; the expected
    // verb depends only on the arguments.
    for (const auto& dir : {std::string("/home/me"), std::string("/home/a|--undo"), std::string()}) {
        for (const auto& [args, verb] : cases) {
            SCOPED_TRACE(dir + " " + ::testing::PrintToString(args));
            // The last case expects no verb, because --clear there is the value of -qwindowtitle.
            EXPECT_EQ(request_verb(request_for(dir, args)), verb);
        }
    }
}

TEST(LaunchRequest, APlainLaunchSendsItsDirectoryAndProgramAsBefore) {
    // With no verb the request is the directory and the program joined by a bar. A verb adds one
    // more field. Toolkit options are never sent.
    EXPECT_EQ(request_for("/home/me", {"-platform", "xcb"}), "/home/me|/opt/quillet|x/quillet");
    EXPECT_EQ(request_for("/home/me", {"--undo", "-platform", "xcb"}), "/home/me|/opt/quillet|x/quillet|--undo");
    // Text without a bar, or a bare verb flag, yields no verb.
    EXPECT_EQ(request_verb("no bar at all"), std::nullopt);
    EXPECT_EQ(request_verb("--toggle"), std::nullopt);
}

}  // namespace
