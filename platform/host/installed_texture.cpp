/*
 * Picks a fallback texture from the install tree and enters it in the run options. The
 * executable's path leads to the candidate, which is used only if no texture was given, none is
 * found in the current directory and the candidate is a regular file.
 */
#include "platform/host/installed_texture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/dos_paths.h"

namespace pchost {

namespace {

// The running executable's own path, links resolved; empty when the system
// does not say.
std::string own_executable() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink cuts a long path without an error and adds no terminator, so a full buffer counts as
  // unknown.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return {};
  return std::string(buffer, static_cast<size_t>(n));
}

bool is_regular_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string installed_texture_path(const std::string& exe_path) {
  // Works on the text alone: /usr/bin/torus gives /usr, then /usr/share/torus/TEXTURE.BMP.
  const std::filesystem::path prefix = std::filesystem::path(exe_path).parent_path().parent_path();
  return (prefix / "share" / "torus" / "TEXTURE.BMP").string();
}

std::optional<std::string> installed_texture_to_serve(const RunOptions& options,
                                                      const std::string& exe_path) {
  if (!options.texture_file.empty() || exe_path.empty()) return std::nullopt;
  if (pc::resolve_host_path({"TEXTURE.BMP"}).exists) return std::nullopt;
  std::string installed = installed_texture_path(exe_path);
  if (!is_regular_file(installed)) return std::nullopt;
  return installed;
}

void serve_installed_texture(RunOptions& options, std::string_view program_name) {
  const std::optional<std::string> installed = installed_texture_to_serve(options, own_executable());
  if (!installed) return;
  // Once this is set, a second call changes nothing.
  options.texture_file = *installed;
  std::fprintf(stderr, "%.*s: no TEXTURE.BMP in the current directory, using %s\n",
               static_cast<int>(program_name.size()), program_name.data(), installed->c_str());
}

}  // namespace pchost
