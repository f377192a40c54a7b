#pragma once
#include "platform/image_decoder.hpp"

namespace quillet {

// PNG decoding with Qt's image reader (bounded by its allocation limit).
class QtImageDecoder : public ImageDecoder {
public:
    Result<RasterImage> decode_png(std::span<const uint8_t> bytes) override;
};

}  // namespace quillet
