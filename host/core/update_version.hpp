#pragma once
// Release version numbers (MAJOR.MINOR.PATCH with an optional pre-release,
// "2.11.0" or "v3.0.0-rc.1") and their order.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace quillet {

struct Version {
    uint64_t major = 0;
    uint64_t minor = 0;
    uint64_t patch = 0;
    std::vector<std::string> pre_release;  // dot-separated identifiers after "-"; empty for a release
};

// Reads a version; a leading "v" and build metadata after "+" are accepted
// (the metadata does not take part in the order). Fails with a message
// quoting the text when it is not a version number.
Result<Version> parse_version(std::string_view text);

// Negative, zero or positive as a comes before, equals or comes after b:
// numbers in turn, then a release after each of its pre-releases, then the
// pre-release identifiers in turn (numeric ones by value and before words).
int compare_versions(const Version& a, const Version& b);

// "2.11.0" or "3.0.0-rc.1", without build metadata.
std::string version_text(const Version& v);

}  // namespace quillet
