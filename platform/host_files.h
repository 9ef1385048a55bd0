// The host calls through which the DOS file layer reads and writes the
// files a program opened. They are the host's own unless a test puts a
// failing one in their place, to see what a program sees when the host's
// disk fails: a read that fails in the middle of a file, say, which no
// file the tests can make on the host does.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace pc {

struct HostFileCalls {
  ssize_t (*read)(int fd, void* buffer, size_t count);
  ssize_t (*write)(int fd, const void* buffer, size_t count);
};

// The calls in use; a test may assign them and must restore them.
HostFileCalls& host_file_calls();

}  // namespace pc
