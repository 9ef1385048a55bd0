// The DOS console mirrored to the host terminal: printable characters (code
// page 437 as UTF-8), line feeds and tabs; carriage returns, bells and other
// control codes are left out. finish() ends an unfinished last line.
//
// When the terminal cannot take the output (a closed standard output, a
// pipe whose reader has gone, a full disk), put() says so on standard error
// once and switches the machine off with exit code 74; the mirror is silent
// from then on. A mirror made without a terminal (nullptr: standard output
// was closed) fails at its first character.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace pchost {

// UTF-8 of one code page 437 character (printable range 20h..FFh).
std::string cp437_to_utf8(uint8_t c);

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// no file the run opens takes their place (console output landing in a
// screenshot). Returns false when standard output was one of them.
bool keep_standard_streams_open();

class ConsoleMirror {
 public:
  explicit ConsoleMirror(std::FILE* out) : out_(out) {}
  void put(uint8_t c);
  void finish();  // never throws: a failure is said, and left on the stream

 private:
  bool end_line();  // false when the output failed
  void say_lost();
  void lost();

  std::FILE* out_;
  bool line_open_ = false;
  bool failed_ = false;
};

}  // namespace pchost
