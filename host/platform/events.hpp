#pragma once
// Delivery of host events to the views.

#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace quillet {

class EventSink {
public:
    virtual ~EventSink() = default;
    // Sends the event to every view; fails when it could not be handed to the views.
    virtual Status emit_all(std::string_view event, const nlohmann::ordered_json& payload) = 0;
    // Sends the event to the view of one window only (e.g. "switch-tab" to "settings").
    virtual Status emit_to(std::string_view label, std::string_view event, const nlohmann::ordered_json& payload) = 0;
};

}  // namespace quillet
