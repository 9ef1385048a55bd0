// DOS file names to host paths. The current directory of the host is the
// root of drive C:, so a name never leads outside it.
//
//   "C:" or "c:" prefix   the current drive (other drive letters: path not found)
//   "\" or "/"            separate directories; a leading one starts at the root
//   "." and ".."          this and the parent directory (not above the root)
//   each component        the exact host name if it exists, else the first
//                         (in byte order) name that matches without regard to
//                         ASCII case
//
// Names are plain bytes handed to open(): no shell, no globbing; the
// characters * ? " < > | and control codes are refused (path not found).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// The components of a DOS name below the root, or nothing when the name is
// malformed (DOS error 3).
std::optional<std::vector<std::string>> split_dos_path(std::string_view name);

struct HostPath {
  uint16_t error = 0;   // DOS error 3 when a directory on the way is missing
  std::string path;     // host path relative to the current directory
  bool exists = false;  // the last component was found
};

// Resolves the components against the host file system, directory by
// directory. An empty list is the root ("."). A missing last component is
// not an error: path then holds the name as given and exists is false.
HostPath resolve_host_path(const std::vector<std::string>& components);

}  // namespace pc
