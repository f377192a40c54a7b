#pragma once
// Geometry records in the JSON shapes the views receive.

#include <optional>

#include <nlohmann/json.hpp>

#include "common/geometry.hpp"

namespace quillet {

// MonitorBounds: {"left", "top", "width", "height"}; null when there is no monitor.
nlohmann::ordered_json monitor_bounds_json(const std::optional<LogicalBounds>& bounds);

// {"x", "y"} in logical pixels of the monitor, {"screenX", "screenY"} physical on the desktop.
nlohmann::ordered_json pointer_json(const PointerPosition& pointer);

}  // namespace quillet
