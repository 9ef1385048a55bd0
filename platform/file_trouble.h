// What went wrong with a host file: the runner names it when a program ends
// with an error, which the program's own report does not.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

struct FileTrouble {
  std::string host_path;
  bool ended = false;       // a read found the end of the file
  uint64_t file_bytes = 0;  // ended: the file's size
  std::string what;         // otherwise: what went wrong
};

}  // namespace pc
