#pragma once
// The arguments of `set_live_shapes`: the live picture a view hands the host,
// checked whole before anything of it is shown.

#include "command_args.hpp"
#include "platform/live_ink.hpp"

namespace quillet {

// Most numbers (coordinates and ellipse boxes) in one call, frames included.
inline constexpr size_t kMaxLiveShapeNumbers = 200000;
// Most frames in one schedule.
inline constexpr size_t kMaxLiveShapeFrames = 1000;

// Throws ArgError naming the key and the shape at fault.
LiveShapes decode_live_shapes(const Args& args);

// "#RRGGBB" or "#RRGGBBAA" (hex digits in either case); nothing else.
std::optional<ShapeColor> parse_shape_color(std::string_view text);

}  // namespace quillet
