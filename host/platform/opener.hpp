#pragma once
// Opening addresses with the system's default handler.

#include <string>

#include "common/result.hpp"

namespace quillet {

class Opener {
public:
    virtual ~Opener() = default;
    // Called from any thread; hands the URL to the desktop's browser and reports its failure.
    virtual Status open_url(const std::string& url) = 0;
};

}  // namespace quillet
