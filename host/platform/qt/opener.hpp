#pragma once
#include "platform/event_loop.hpp"
#include "platform/opener.hpp"

namespace quillet {

// Opens URLs through the desktop's default handler (QDesktopServices), on the event-loop thread.
class QtOpener : public Opener {
public:
    explicit QtOpener(EventLoop& loop) : loop_(loop) {}
    Status open_url(const std::string& url) override;

private:
    EventLoop& loop_;
};

}  // namespace quillet
