/*
 * Turns a DOS name into a host path in two steps that callers run in order. split_dos_path works
 * on the text alone: it checks the drive and characters and folds "." and ".." away.
 * resolve_host_path then walks the components through the host directories, matching case where
 * needed.
 */
#include "platform/dos_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace pc {

namespace {

bool forbidden(unsigned char c) {
  return c < 0x20 || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|' || c == ':';
}

char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

// Does not follow links, so a dangling symbolic link counts as present.
bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Follows links, so a link to a directory can be passed through.
bool is_directory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of directory dir that is called name without regard to case.
std::optional<std::string> find_ignoring_case(const std::string& dir, const std::string& name) {
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
  if (!d) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* e = ::readdir(d.get())) {
    const std::string_view entry(e->d_name);
    if (entry == "." || entry == "..") continue;
    // readdir has no fixed order, so the smallest match is kept: with README and Readme present,
    // "readme" always finds README.
    if (same_ignoring_case(entry, name) && (!best || entry < *best)) best = std::string(entry);
  }
  return best;
}

}  // namespace

std::optional<std::vector<std::string>> split_dos_path(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') {
    if (fold(name[0]) != 'C') return std::nullopt;
    name.remove_prefix(2);
  }
  if (name.empty()) return std::nullopt;
  std::vector<std::string> parts;
  size_t start = 0;
  const bool from_root = name[0] == '\\' || name[0] == '/';
  if (from_root) start = 1;
  // The end itself is included, so that a separator in last place yields an empty part: "A\" is
  // refused, while "\" gives an empty list.
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && name[end] != '\\' && name[end] != '/') ++end;
    const std::string_view part = name.substr(start, end - start);
    const bool last = end == name.size();
    if (part.empty()) {
      if (last && !parts.empty()) return std::nullopt;  // trailing separator
      if (!last || !from_root) return std::nullopt;     // empty component
      break;                                            // the root itself
    }
    for (char c : part)
      if (forbidden(static_cast<unsigned char>(c))) return std::nullopt;
    if (part == "..") {
      // Folded as text, without asking the host: "A\..\B" gives B even if A does not exist.
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
  return parts;
}

HostPath resolve_host_path(const std::vector<std::string>& components) {
  HostPath result;
  std::string dir = ".";
  for (size_t i = 0; i < components.size(); ++i) {
    const bool last = i + 1 == components.size();
    std::string candidate = dir + "/" + components[i];
    if (!exists(candidate)) {
      // Searched only when the exact spelling is absent; the host's spelling then replaces the one
      // given.
      if (const std::optional<std::string> match = find_ignoring_case(dir, components[i])) {
        candidate = dir + "/" + *match;
      } else if (last) {
        // Keeps the caller's spelling, which becomes the host name if the file is created.
        result.path = candidate;
        return result;
      } else {
        result.error = 3;
        return result;
      }
    }
    // A plain file in the middle of a path is the same error as a missing directory.
    if (!last && !is_directory(candidate)) {
      result.error = 3;
      return result;
    }
    dir = candidate;
  }
  result.path = dir;
  result.exists = true;
  return result;
}

}  // namespace pc
