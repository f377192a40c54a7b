/*
 * Tests the portal answer helpers: request paths built from the caller's unique bus name, Response
 * arguments decoded into an outcome with a problem text, session handle extraction, and a shortcut
 * list decoded together with its trigger descriptions. Each table case carries a label that is
 * streamed into its failing expectations, so a failure names its case.
 */
#include <gtest/gtest.h>

#include "platform/dbus/portal_answer.hpp"

using namespace quillet;
using namespace quillet::dbus;
using Outcome = PortalAnswer::Outcome;

namespace {

// A shortcut in the portal's (id, options) pair form, built as a two-element list.
QVariant shortcut(const QString& id, const QVariantMap& options) { return QVariantList{id, options}; }

TEST(PortalAnswer, RequestPathFromTheSendersUniqueName) {
    // The leading colon is dropped and each dot becomes an underscore: :1.42 gives 1_42, and
    // :12.7.3 gives 12_7_3.
    EXPECT_EQ(request_path(QStringLiteral(":1.42"), QStringLiteral("quillet3")),
              QStringLiteral("/org/freedesktop/portal/desktop/request/1_42/quillet3"));
    EXPECT_EQ(request_path(QStringLiteral(":12.7.3"), QStringLiteral("t")),
              QStringLiteral("/org/freedesktop/portal/desktop/request/12_7_3/t"));
}

TEST(PortalAnswer, ResponsesDecoded) {
    const QVariantMap results{{QStringLiteral("session_handle"), QStringLiteral("/s/1")}};
    struct Case {
        const char* what;
        QVariantList args;
        Outcome outcome;
        const char* problem;
    };
    // Codes 0, 1 and 2 map to outcomes with no problem text. The other cases require an unsigned
    // code (a signed 0 fails), exactly two arguments, and a dictionary for the results.
    const Case cases[] = {
        {"granted", {0u, results}, Outcome::Granted, ""},
        {"cancelled by the user", {1u, QVariantMap{}}, Outcome::Cancelled, ""},
        {"ended otherwise", {2u, QVariantMap{}}, Outcome::Ended, ""},
        {"an unknown code", {3u, results}, Outcome::Malformed, "unknown response code 3"},
        {"no results", {0u}, Outcome::Malformed, "1 arguments instead of 2"},
        {"an extra argument", {0u, results, 1u}, Outcome::Malformed, "3 arguments instead of 2"},
        {"a signed code", {0, results}, Outcome::Malformed, "the response code is not a number"},
        {"a text code", {QStringLiteral("0"), results}, Outcome::Malformed, "the response code is not a number"},
        {"results as a list", {0u, QVariantList{}}, Outcome::Malformed, "the results are not a dictionary"},
    };
    for (const auto& c : cases) {
        PortalAnswer answer = decode_response(c.args);
        EXPECT_EQ(answer.outcome, c.outcome) << c.what;
        EXPECT_EQ(answer.problem, c.problem) << c.what;
        // The results are compared only for a granted answer.
        if (c.outcome == Outcome::Granted) {
            EXPECT_EQ(answer.results, results) << c.what;
        }
    }
}

TEST(PortalAnswer, SessionHandle) {
    auto handle = session_handle({{QStringLiteral("session_handle"), QStringLiteral("/org/freedesktop/portal/desktop/session/1_4/q")}});
    ASSERT_TRUE(handle.ok());
    EXPECT_EQ(handle.value(), QStringLiteral("/org/freedesktop/portal/desktop/session/1_4/q"));
    // A missing key, an empty path and a number in place of the path must all fail.
    const QVariantMap refused[] = {{}, {{QStringLiteral("session_handle"), QString()}}, {{QStringLiteral("session_handle"), 7u}}};
    for (const auto& results : refused) EXPECT_FALSE(session_handle(results).ok());
}

TEST(PortalAnswer, BoundShortcutsWithTheirTriggers) {
    const QVariantMap ctrl_d{{QStringLiteral("description"), QStringLiteral("Toggle annotation")},
                             {QStringLiteral("trigger_description"), QStringLiteral("Ctrl+Shift+D")}};
    auto bound = bound_shortcuts(
        QVariantList{shortcut(QStringLiteral("toggle_drawing"), ctrl_d), shortcut(QStringLiteral("clear_drawing"), QVariantMap{})});
    ASSERT_TRUE(bound.ok()) << bound.error();
    // A shortcut without trigger_description still decodes, with an empty trigger, and the list
    // keeps its order.
    EXPECT_EQ(bound.value(), (std::vector<BoundShortcut>{{"toggle_drawing", "Ctrl+Shift+D"}, {"clear_drawing", ""}}));
    // An empty list is a valid answer, not a malformed one.
    EXPECT_TRUE(bound_shortcuts(QVariantList{}).ok());

    struct Case {
        const char* what;
        QVariant list;
        const char* problem;
    };
    const Case malformed[] = {
        {"not a list", QStringLiteral("toggle_drawing"), "the shortcuts are not a list"},
        {"an id alone", QVariantList{QVariantList{QStringLiteral("toggle_drawing")}}, "a shortcut is not an id with a dictionary"},
        {"a number for the id", QVariantList{QVariantList{4u, QVariantMap{}}}, "a shortcut is not an id with a dictionary"},
        {"options as a list", QVariantList{QVariantList{QStringLiteral("toggle_drawing"), QVariantList{}}},
         "a shortcut is not an id with a dictionary"},
        {"a numeric trigger", QVariantList{shortcut(QStringLiteral("toggle_drawing"), {{QStringLiteral("trigger_description"), 4u}})},
         "a trigger description is not text"},
    };
    for (const auto& c : malformed) {
        auto decoded = bound_shortcuts(c.list);
        // ASSERT stops the case here, so error() is never read from a successful result.
        ASSERT_FALSE(decoded.ok()) << c.what;
        EXPECT_EQ(decoded.error(), c.problem) << c.what;
    }
}

}  // namespace
