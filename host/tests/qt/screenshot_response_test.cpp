// The Screenshot portal's answer read into the picture's file, or the reason there is none.
#include <gtest/gtest.h>

#include <QDBusVariant>
#include <QVariantMap>

#include "common/path_text.hpp"
#include "platform/dbus/screenshot_response.hpp"

using namespace quillet;

namespace {

// A portal answer is two arguments: the response code as an unsigned integer, and the results
// dictionary.
QList<QVariant> response(uint code, QVariantMap results) { return {QVariant::fromValue(code), QVariant::fromValue(results)}; }
// A success, code 0, whose results hold only the given uri.
QList<QVariant> answered(const QString& uri) { return response(0, {{QStringLiteral("uri"), uri}}); }

TEST(ScreenshotResponse, AnsweredFileOrTheReasonThereIsNone) {
    struct Case {
        const char* name;
        QList<QVariant> response;
        std::string file;  // empty: refused with `error`
        std::string error;
    };
    // A uri accepted on success, used to show that codes 1, 2 and 3 refuse even when a file is
    // named.
    const QString refusal_uri = QStringLiteral("file:///tmp/out.png");
    // Successes decode percent-escapes, accept the host localhost, and unwrap a uri held in a
    // D-Bus variant. A non-zero code wins over any uri. Malformed cases cover a missing or
    // non-text uri, other schemes, bare paths, other hosts, relative, empty or badly escaped uris,
    // and an answer with one argument, a signed code, or results that are no dictionary.
    for (const auto& c : std::vector<Case>{
             {"a local file", answered("file:///tmp/out.png"), "/tmp/out.png", ""},
             {"escaped characters", answered("file:///home/u/Pictures/Screenshot%20from%2012%3A00.png"),
              "/home/u/Pictures/Screenshot from 12:00.png", ""},
             {"escaped UTF-8", answered("file:///tmp/%E5%B1%8F%E5%B9%95.png"), "/tmp/\xE5\xB1\x8F\xE5\xB9\x95.png", ""},
             {"this machine named localhost", answered("file://localhost/tmp/out.png"), "/tmp/out.png", ""},
             {"the uri inside a variant",
              response(0, {{QStringLiteral("uri"), QVariant::fromValue(QDBusVariant(QStringLiteral("file:///tmp/out.png")))}}),
              "/tmp/out.png", ""},
             {"cancelled by the user", response(1, {}), "", "The screenshot was cancelled"},
             {"ended another way", response(2, {}), "", "The desktop refused the screenshot"},
             {"cancelled, yet naming a file", response(1, {{QStringLiteral("uri"), refusal_uri}}), "", "The screenshot was cancelled"},
             {"refused, yet naming a file", response(2, {{QStringLiteral("uri"), refusal_uri}}), "", "The desktop refused the screenshot"},
             {"an unknown response", response(3, {{QStringLiteral("uri"), refusal_uri}}), "", "The screenshot portal answered 3"},
             {"no uri", response(0, {}), "", "The screenshot portal named no picture"},
             {"a uri that is no text", response(0, {{QStringLiteral("uri"), 7}}), "", "The screenshot portal named no picture"},
             {"a web address", answered("https://example.com/out.png"), "",
              "The screenshot portal named its picture with a https uri, not a file"},
             {"a document portal path without scheme", answered("/run/user/0/doc/out.png"), "",
              "The screenshot portal named its picture with a malformed uri"},
             {"a file on another machine", answered("file://server/tmp/out.png"), "",
              "The screenshot portal named a picture on another machine"},
             {"a relative file", answered("file:out.png"), "", "The screenshot portal named its picture with a malformed uri"},
             {"an empty uri", answered(""), "", "The screenshot portal named its picture with a malformed uri"},
             {"a broken escape", answered("file:///tmp/out%zz.png"), "", "The screenshot portal named its picture with a malformed uri"},
             {"the response alone", {QVariant::fromValue(0u)}, "", "The screenshot portal's answer is malformed"},
             {"a signed response",
              {QVariant::fromValue(0), QVariant::fromValue(QVariantMap{{QStringLiteral("uri"), refusal_uri}})},
              "",
              "The screenshot portal's answer is malformed"},
             {"results that are no dictionary", {QVariant::fromValue(0u), refusal_uri}, "", "The screenshot portal's answer is malformed"},
         }) {
        // The result holds either a path or an error text; path_text turns a path into text for
        // comparison.
        auto file = dbus::screenshot_file(c.response);
        // An empty expected file marks a refusal, whose error must match word for word.
        if (c.file.empty()) {
            // The streamed message is built only when the assertion fails, that is when a path
            // came back, so file.value() is read only then.
            ASSERT_FALSE(file) << c.name << ": " << path_text(file.value());
            EXPECT_EQ(file.error(), c.error) << c.name;
        } else {
            ASSERT_TRUE(file) << c.name << ": " << file.error();
            EXPECT_EQ(path_text(file.value()), c.file) << c.name;
        }
    }
}

}  // namespace
