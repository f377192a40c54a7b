/*
 * Supplies the Win32 file store as the tests' operating-system store.
 */
#include "os_file_store.hpp"

#include "platform/win32/file_store.hpp"

namespace quillet::test_support {

std::unique_ptr<FileStore> make_os_file_store() { return std::make_unique<win32::Win32FileStore>(); }

}  // namespace quillet::test_support
