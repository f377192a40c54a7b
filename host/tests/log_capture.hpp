/*
 * LogCapture swaps spdlog's default logger for one writing into its own sink for as long as the
 * object lives. The destructor restores the logger that was default at construction, so captures
 * must end in the reverse order they began. lines copies the recorded text under the sink's mutex,
 * and contains compares whole lines exactly.
 */
#pragma once
// Captures what the code under test logs at info (or the level given) and above, as "level: message" lines.

#include <mutex>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>
#include <string>
#include <vector>

namespace quillet::test_support {

class LogCapture {
public:
    explicit LogCapture(spdlog::level::level_enum level = spdlog::level::info) {
        sink_ = std::make_shared<Sink>();
        previous_ = spdlog::default_logger();
        auto logger = std::make_shared<spdlog::logger>("quillet", sink_);
        logger->set_level(level);
        spdlog::set_default_logger(logger);
    }
    ~LogCapture() { spdlog::set_default_logger(previous_); }

    std::vector<std::string> lines() const {
        std::lock_guard lock(sink_->lines_mutex);
        return sink_->lines;
    }

    bool contains(const std::string& line) const {
        for (auto& l : lines())
            if (l == line) return true;
        return false;
    }

private:
    struct Sink : spdlog::sinks::base_sink<std::mutex> {
        // A separate mutex from base_sink's guards lines, so lines() can copy them without taking
        // the sink's own lock.
        mutable std::mutex lines_mutex;
        std::vector<std::string> lines;
        void sink_it_(const spdlog::details::log_msg& msg) override {
            std::lock_guard lock(lines_mutex);
            // spdlog names this level "warning", so it is written as "warn"; the other levels keep
            // spdlog's names.
            lines.push_back(std::string(msg.level == spdlog::level::warn ? "warn" : spdlog::level::to_string_view(msg.level).data()) +
                            ": " + std::string(msg.payload.data(), msg.payload.size()));
        }
        // Lines are stored at once, so flushing has nothing to do.
        void flush_() override {}
    };
    std::shared_ptr<Sink> sink_;
    std::shared_ptr<spdlog::logger> previous_;
};

}  // namespace quillet::test_support
