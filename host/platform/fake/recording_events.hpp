#pragma once
// Test double for EventSink: records every emitted event; can be told to fail.

#include <mutex>
#include <string>
#include <vector>

#include "platform/events.hpp"

namespace quillet {

struct RecordedEvent {
    std::string target;  // "" for every view
    std::string event;
    nlohmann::ordered_json payload;
};

class RecordingEvents : public EventSink {
public:
    Status emit_all(std::string_view event, const nlohmann::ordered_json& payload) override { return record("", event, payload); }
    Status emit_to(std::string_view label, std::string_view event, const nlohmann::ordered_json& payload) override {
        return record(std::string(label), event, payload);
    }

    std::vector<RecordedEvent> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

    // Makes every later emission fail with this text (empty: succeed again).
    void fail_with(std::string error) {
        std::lock_guard lock(mutex_);
        failure_ = std::move(error);
    }

private:
    Status record(std::string target, std::string_view event, const nlohmann::ordered_json& payload) {
        std::lock_guard lock(mutex_);
        if (!failure_.empty()) return Error{failure_};
        events_.push_back({std::move(target), std::string(event), payload});
        return ok_status();
    }

    mutable std::mutex mutex_;
    std::vector<RecordedEvent> events_;
    std::string failure_;
};

}  // namespace quillet
