// The texture of an installed program: a program that reads TEXTURE.BMP,
// started where there is none, is served the one installed beside it in
// <dir of the executable>/../share/torus/ (so /usr/share/torus/ for
// /usr/bin/, and the same inside a package unpacked anywhere). A
// TEXTURE.BMP in the current directory (found as DOS finds it, in any case)
// wins, and a file given with --texture wins over both.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/host/run_options.h"

namespace pchost {

// <dir of exe_path>/../share/torus/TEXTURE.BMP, without the "..".
std::string installed_texture_path(const std::string& exe_path);

// The installed texture to serve, or nothing: a texture is already given,
// the current directory holds one, or none is installed as a file.
std::optional<std::string> installed_texture_to_serve(const RunOptions& options, const std::string& exe_path);

// Serves the installed texture when there is one to serve, and says so on
// standard error in one line that names the program and the file.
void serve_installed_texture(RunOptions& options, std::string_view program_name);

}  // namespace pchost
