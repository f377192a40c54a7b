#pragma once
#include "platform/compositor_watch.hpp"

namespace quillet::win32 {

// Desktop composition: always on from Windows 8, where it cannot be turned
// off, so there is never a change to report.
class Win32CompositorWatch : public CompositorWatch {
public:
    bool running() override;
    void watch(std::function<void(bool running)> handler) override;
};

}  // namespace quillet::win32
