#pragma once
#include "platform/clipboard.hpp"
#include "platform/event_loop.hpp"

namespace quillet {

// The system clipboard through QClipboard; Qt serves the image to other
// programs in their format of choice (image/png among them) while Quillet runs.
class QtClipboard : public Clipboard {
public:
    explicit QtClipboard(EventLoop& loop) : loop_(loop) {}
    Status set_image(const RasterImage& image) override;

private:
    EventLoop& loop_;
};

}  // namespace quillet
