/*
 * Reads and changes GNOME custom keyboard shortcuts by running gsettings once per value. paths()
 * reads the list key and parses its GVariant text into entry paths. set_paths() writes the list
 * back. write() sets name, command and binding on the entry schema at the entry's path, and
 * erase() resets the same three keys. Every call goes through gsettings(), which turns a failure
 * to start, a time-out or a nonzero exit into an Error.
 */
#include "gsettings_keybindings.hpp"

#include <QProcess>
#include <QStringList>

#include "core/gsettings_text.hpp"

namespace quillet::posix {

namespace {

const QString kListSchema = QStringLiteral("org.gnome.settings-daemon.plugins.media-keys");
const QString kListKey = QStringLiteral("custom-keybindings");
const QString kEntrySchema = QStringLiteral("org.gnome.settings-daemon.plugins.media-keys.custom-keybinding");
// gsettings answers at once; one that hangs is given up.
constexpr int kTimeoutMs = 5000;

// Runs gsettings with the arguments; its standard output, or why it failed.
Result<std::string> gsettings(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral("gsettings"), args);
    if (!process.waitForStarted(kTimeoutMs)) return Error{"cannot run gsettings: " + process.errorString().toStdString()};
    // A hung gsettings is killed and waited for again, so the process has ended before the
    // QProcess goes away.
    if (!process.waitForFinished(kTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return Error{"gsettings did not finish"};
    }
    // A crash or a nonzero exit is a failure, reported with the tool's trimmed standard error as
    // the reason.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return Error{QString::fromUtf8(process.readAllStandardError()).trimmed().toStdString()};
    return process.readAllStandardOutput().toStdString();
}

Status done(const Result<std::string>& ran) {
    if (!ran) return Error{ran.error()};
    return ok_status();
}

// The relocatable schema is named as "schema:path", which binds it to one entry's folder of keys.
QString entry_schema(const std::string& path) { return kEntrySchema + u':' + QString::fromStdString(path); }

}  // namespace

Result<std::vector<std::string>> GsettingsKeybindings::paths() {
    auto out = gsettings({QStringLiteral("get"), kListSchema, kListKey});
    if (!out) return Error{out.error()};
    return parse_gvariant_strings(out.value());
}

Status GsettingsKeybindings::set_paths(const std::vector<std::string>& paths) {
    return done(gsettings({QStringLiteral("set"), kListSchema, kListKey, QString::fromStdString(gvariant_strings(paths))}));
}

Status GsettingsKeybindings::write(const CustomKeybinding& entry) {
    const std::pair<const char*, const std::string*> keys[] = {
        {"name", &entry.name}, {"command", &entry.command}, {"binding", &entry.binding}};
    // The keys are set one at a time and the loop stops at the first failure, so earlier keys may
    // already have changed.
    for (const auto& [key, value] : keys) {
        Status set = done(gsettings(
            {QStringLiteral("set"), entry_schema(entry.path), QString::fromLatin1(key), QString::fromStdString(gvariant_string(*value))}));
        if (!set) return set;
    }
    return ok_status();
}

Status GsettingsKeybindings::erase(const std::string& path) {
    // As in write(), a failed reset stops the loop and leaves the keys before it already reset.
    for (const char* key : {"name", "command", "binding"}) {
        Status reset = done(gsettings({QStringLiteral("reset"), entry_schema(path), QString::fromLatin1(key)}));
        if (!reset) return reset;
    }
    return ok_status();
}

}  // namespace quillet::posix
