// A saved session's file (--save-script): written at its own name from the
// start, each frame's lines by one write, so that a crash or a kill at any
// moment leaves a valid script of whole lines up to the last whole frame.
#pragma once

#include <string>

namespace pchost {

class SessionScriptFile {
 public:
  SessionScriptFile() = default;
  ~SessionScriptFile() { close(); }
  SessionScriptFile(const SessionScriptFile&) = delete;
  SessionScriptFile& operator=(const SessionScriptFile&) = delete;

  // Creates or empties the file; false with `error` set when it cannot.
  bool open(const std::string& path, std::string& error);
  bool is_open() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  // False with `error` set when the lines could not all be written.
  bool write(const std::string& lines, std::string& error);
  void close();

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace pchost
