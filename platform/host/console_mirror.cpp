/*
 * Copies console bytes to a host stream as UTF-8, one at a time and flushed at once. Two flags
 * carry the state between calls: one tells whether the last line still needs its line feed, the
 * other latches the first output failure and silences everything after it. A failure while
 * printing throws to end the run, while one at the finish is only reported. A separate helper
 * fills closed standard descriptors and has to run before other files are opened to be of use.
 */
#include "platform/host/console_mirror.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/host/stop_signals.h"
#include "platform/machine.h"

namespace pchost {

namespace {

// Code page 437, 80h..FFh, as Unicode code points.
constexpr std::array<uint16_t, 128> kUpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

std::string cp437_to_utf8(uint8_t c) {
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  // Every code point in the table lies below 0x10000, so two or three bytes are enough: 80h is
  // U+00C7 and gives C3 87, DBh is U+2588 and gives E2 96 88.
  const uint16_t u = kUpperHalf[c - 0x80];
  std::string s;
  if (u < 0x800) {
    s += static_cast<char>(0xC0 | (u >> 6));
  } else {
    s += static_cast<char>(0xE0 | (u >> 12));
    s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
  }
  s += static_cast<char>(0x80 | (u & 0x3F));
  return s;
}

bool keep_standard_streams_open() {
  bool output_open = true;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == 1) output_open = false;
    // open takes the lowest free number, so going upwards it normally lands on fd itself; dup2
    // covers the case where it does not.
    const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
  return output_open;
}

bool ConsoleMirror::end_line() {
  line_open_ = false;
  // Sets errno because say_lost() builds its message from it.
  if (out_ == nullptr) return errno = EBADF, false;
  return std::fputc('\n', out_) != EOF && std::fflush(out_) == 0;
}

void ConsoleMirror::say_lost() {
  // Set before anything else, so put() and finish() return early from now on and the message
  // appears once.
  failed_ = true;
  std::fprintf(stderr, "standard output: %s; the machine is switched off\n", std::strerror(errno));
}

void ConsoleMirror::lost() {
  say_lost();
  throw pc::PowerOff{kExitOutputLost};
}

void ConsoleMirror::put(uint8_t c) {
  if (failed_) return;
  if (c == '\n') {
    if (!end_line()) lost();
    return;
  }
  if (c == '\t' || (c >= 0x20 && c != 0x7F)) {
    // Written through at once: console text is rare, and a terminal that
    // has gone must stop the run at once, not at the end.
    if (out_ == nullptr) errno = EBADF, lost();
    if (std::fputs(cp437_to_utf8(c).c_str(), out_) == EOF || std::fflush(out_) != 0) lost();
    line_open_ = true;
  }
}

// Calls say_lost() and not lost(), which would throw. A null stream with no open line is no
// failure, as nothing was lost.
void ConsoleMirror::finish() {
  if (failed_) return;
  if ((line_open_ && !end_line()) || (out_ != nullptr && std::fflush(out_) != 0)) say_lost();
}

}  // namespace pchost
