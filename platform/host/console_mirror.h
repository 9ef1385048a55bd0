// The DOS console mirrored to the host terminal: printable characters (code
// page 437 as UTF-8), line feeds and tabs; carriage returns, bells and other
// control codes are left out. finish() ends an unfinished last line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace pchost {

// UTF-8 of one code page 437 character (printable range 20h..FFh).
std::string cp437_to_utf8(uint8_t c);

class ConsoleMirror {
 public:
  explicit ConsoleMirror(std::FILE* out) : out_(out) {}
  void put(uint8_t c);
  void finish();

 private:
  std::FILE* out_;
  bool line_open_ = false;
};

}  // namespace pchost
