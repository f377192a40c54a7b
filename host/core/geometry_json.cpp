/*
 * Converts optional logical monitor bounds and pointer positions into the small ordered JSON
 * objects the views receive.
 */
#include "geometry_json.hpp"

namespace quillet {

nlohmann::ordered_json monitor_bounds_json(const std::optional<LogicalBounds>& b) {
    if (!b) return nullptr;
    return {{"left", b->x}, {"top", b->y}, {"width", b->width}, {"height", b->height}};
}

nlohmann::ordered_json pointer_json(const PointerPosition& p) {
    return {{"x", p.x}, {"y", p.y}, {"screenX", p.screen_x}, {"screenY", p.screen_y}};
}

}  // namespace quillet
