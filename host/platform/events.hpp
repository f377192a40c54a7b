#pragma once
// Delivery of host events to the views.

#include <string_view>

#include <nlohmann/json.hpp>

#include "common/result.hpp"

namespace quillet {

class EventSink {
public:
    virtual ~EventSink() = default;
    // Called from any thread: queues the event for every view on the event loop;
    // fails when it could not be handed to the event loop.
    virtual Status emit_all(std::string_view event, const nlohmann::ordered_json& payload) = 0;
    // Called from any thread: the same for the view of one window only (e.g. "switch-tab" to "settings").
    virtual Status emit_to(std::string_view label, std::string_view event, const nlohmann::ordered_json& payload) = 0;
};

}  // namespace quillet
