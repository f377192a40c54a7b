#pragma once
// Data URLs ("data:image/png;base64,iVBOR...") and standard Base64.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/geometry.hpp"
#include "common/result.hpp"

namespace quillet {

// Decodes standard Base64 (RFC 4648 alphabet). Padding is optional, but
// when present it must be correct; any other character fails with a message
// naming it and its offset.
Result<std::vector<uint8_t>> decode_base64(std::string_view text);

// The bytes of a data URL: everything after the first "," decoded as Base64;
// the scheme and media type before it are not read. Fails with
// "Invalid data URL" when there is no comma, and with
// "Failed to decode whiteboard image: {}" when the Base64 is broken.
Result<std::vector<uint8_t>> decode_data_url(std::string_view url);

// The width and height a PNG's header announces, read without decoding it;
// nothing when the bytes do not begin with a PNG signature and header.
std::optional<PhysicalSize> png_size(std::span<const uint8_t> png);

}  // namespace quillet
