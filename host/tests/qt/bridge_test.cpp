// The bridge's command threads: commands that wait on the network or the user
// never hold the threads the quick commands answer on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThreadPool>
#include <condition_variable>
#include <map>
#include <mutex>

#include "platform/qt/bridge.hpp"

using namespace quillet;

namespace {

// Runs the event loop until the condition holds; false when it never did
// (a bound against hanging for ever, not a measure of speed).
bool process_until(const std::function<bool()>& done) {
    QDeadlineTimer deadline(60'000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

}  // namespace

TEST(BridgeThreads, AQuickCommandAnswersWhileSlowOnesWait) {
    // As many threads for each as on a two-core machine.
    QThreadPool quick, slow;
    quick.setMaxThreadCount(2);
    slow.setMaxThreadCount(2);

    // Stand-ins for an update check against a silent server and an open save dialog.
    std::mutex mutex;
    std::condition_variable changed;
    int waiting = 0;
    bool released = false;
    BridgeHandlers handlers;
    handlers.pool = &quick;
    handlers.slow_pool = &slow;
    handlers.is_slow = [](const std::string& command) { return command == "check_update" || command == "export_diagnostics"; };
    handlers.dispatch = [&](const std::string&, const std::string& command, const std::string&) -> Result<std::string> {
        if (command == "get_config") return std::string(R"({"general":{}})");
        std::unique_lock lock(mutex);
        ++waiting;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        return std::string("null");
    };
    handlers.relay = [](const std::string&, const std::string&) {};

    Bridge bridge("settings", &handlers);
    std::map<int, QString> replies;
    QObject::connect(&bridge, &Bridge::reply, [&](int id, bool, const QString& payload) { replies[id] = payload; });
    bridge.invoke(1, "check_update", "{}");
    bridge.invoke(2, "check_update", "{}");
    bridge.invoke(3, "export_diagnostics", "{}");
    bridge.invoke(4, "export_diagnostics", "{}");
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return waiting == 2; });
    }

    bridge.invoke(5, "get_config", "{}");
    bool answered = process_until([&] { return replies.count(5) > 0; });
    EXPECT_TRUE(answered) << "get_config got no answer while slow commands waited";
    EXPECT_EQ(replies[5], R"({"general":{}})");
    EXPECT_EQ(replies.size(), 1u) << "the slow commands are still waiting";

    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    EXPECT_TRUE(process_until([&] { return replies.size() == 5; }));
    quick.waitForDone();
    slow.waitForDone();
}
