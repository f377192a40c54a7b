#pragma once
#include <string>
#include <vector>

#include "platform/opener.hpp"

namespace quillet {

// Records the URLs it is asked to open and answers with `result`.
class RecordingOpener : public Opener {
public:
    Status open_url(const std::string& url) override {
        opened.push_back(url);
        return result;
    }

    Status result = ok_status();
    std::vector<std::string> opened;
};

}  // namespace quillet
