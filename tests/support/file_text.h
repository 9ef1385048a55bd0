// Reading back what a run left on disk: a file's bytes, and the event lines
// of a script (a saved session's header comments left out).
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace test_support {

// The whole file; empty when it cannot be read.
inline std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The lines of a script that are events: comments and blank lines left out,
// so that two saves of one session compare whatever their headers say.
inline std::string script_events(const std::string& text) {
  std::istringstream in(text);
  std::string line, events;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') events += line + "\n";
  return events;
}

}  // namespace test_support
