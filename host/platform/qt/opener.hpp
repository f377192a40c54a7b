#pragma once
#include "platform/opener.hpp"

namespace quillet {

// Opens URLs through the desktop's default handler (QDesktopServices), on the event-loop thread.
class QtOpener : public Opener {
public:
    Status open_url(const std::string& url) override;
};

}  // namespace quillet
