// The tests' entry point; with "--child=<role>" first, one of the helper roles instead.

#include <gtest/gtest.h>

#include <string_view>

#include "child_process.hpp"

int main(int argc, char** argv) {
    constexpr std::string_view kChild = "--child=";
    if (argc >= 2 && std::string_view(argv[1]).starts_with(kChild)) {
        auto& roles = quillet::win32::test_support::child_roles();
        auto role = roles.find(std::string(std::string_view(argv[1]).substr(kChild.size())));
        if (role == roles.end()) return 2;
        return role->second(std::vector<std::string>(argv + 2, argv + argc));
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
