#pragma once
// The file store of the system the tests run on: each test build links its
// backend's definition (os_file_store_posix.cpp or os_file_store_win32.cpp).

#include <memory>

#include "platform/file_store.hpp"

namespace quillet::test_support {

std::unique_ptr<FileStore> make_os_file_store();

}  // namespace quillet::test_support
