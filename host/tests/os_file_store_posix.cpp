/*
 * Supplies the POSIX file store as the tests' operating-system store.
 */
#include "os_file_store.hpp"

#include "platform/posix/file_store.hpp"

namespace quillet::test_support {

std::unique_ptr<FileStore> make_os_file_store() { return std::make_unique<PosixFileStore>(); }

}  // namespace quillet::test_support
