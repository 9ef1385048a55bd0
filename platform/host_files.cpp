/*
 * Keeps one process-wide table of file calls, starting as POSIX read and write.
 */
#include "platform/host_files.h"

#include <unistd.h>

namespace pc {

HostFileCalls& host_file_calls() {
  static HostFileCalls calls{::read, ::write};
  return calls;
}

}  // namespace pc
