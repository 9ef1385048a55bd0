#include "platform/dos_console.h"

#include <algorithm>

#include "platform/bios_data_area.h"
#include "platform/host_interface.h"

namespace pc {

namespace {
constexpr uint8_t kCtrlC = 0x03;
constexpr uint8_t kBell = 0x07;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kReturn = 0x0D;
constexpr uint8_t kEscape = 0x1B;
constexpr int kFlushLimit = 64;  // a host that keeps typing cannot hold the flush

bool shown_with_caret(uint8_t c) { return c < 0x20 && c != kTab; }
}  // namespace

DosConsole::DosConsole(Machine& machine, Dos& dos) : machine_(machine) { define_functions(dos); }

void DosConsole::define_functions(Dos& dos) {
  dos.define(0x01, [this](Regs& r) { read_with_echo(r); });
  dos.define(0x02, [this](Regs& r) {
    write_char(r.dl());
    r.set_al(r.dl());
  });
  dos.define(0x05, [](Regs&) {});
  dos.define(0x06, [this](Regs& r) { direct_console(r); });
  dos.define(0x07, [this](Regs& r) { r.set_al(read_char(false)); });
  dos.define(0x08, [this](Regs& r) { r.set_al(read_char(true)); });
  dos.define(0x09, [this](Regs& r) { write_text(r); });
  dos.define(0x0A, [this](Regs& r) { buffered_input(r); });
  dos.define(0x0B, [this](Regs& r) { input_status(r); });
  dos.define(0x0C, [this](Regs& r) { run_after_flush(r); });
}

void DosConsole::read_with_echo(Regs& regs) {
  const uint8_t c = read_char(true);
  if (c != 0) write_char(c);
  regs.set_al(c);
}

void DosConsole::direct_console(Regs& regs) {
  if (regs.dl() != 0xFF) {
    write_char(regs.dl());
    regs.set_al(regs.dl());
    return;
  }
  const std::optional<uint8_t> c = next_char(false);
  regs.set_zero(!c);
  regs.set_al(c.value_or(0));
}

void DosConsole::input_status(Regs& regs) {
  if (pending_scan_) return regs.set_al(0xFF);
  Regs k;
  k.ax = 0x0100;
  machine_.interrupt(0x16, k);
  regs.set_al(k.zero() ? 0x00 : 0xFF);
}

void DosConsole::write_raw(uint8_t character) {
  Regs r;
  r.ax = static_cast<uint16_t>(0x0E00 | character);
  r.bx = static_cast<uint16_t>((machine_.memory().read8(bda::kActivePage) << 8) | 0x07);
  machine_.interrupt(0x10, r);
}

void DosConsole::write_char(uint8_t character) {
  machine_.host().console_out(character);
  if (character != kTab) return write_raw(character);
  Regs r;  // tab: blanks up to the next multiple of 8
  r.ax = 0x0300;
  r.bx = static_cast<uint16_t>(machine_.memory().read8(bda::kActivePage) << 8);
  machine_.interrupt(0x10, r);
  const unsigned column = r.dl();
  for (unsigned n = 8 - column % 8; n > 0; --n) write_raw(' ');
}

void DosConsole::write_text(Regs& regs) {
  for (uint32_t i = 0; i < 0x10000; ++i) {
    const auto offset = static_cast<uint16_t>(regs.dx + i);
    const uint8_t c = machine_.memory().read8(linear(regs.ds, offset));
    if (c == '$') break;
    write_char(c);
  }
  regs.set_al('$');
}

// The keystroke 0000h that the BIOS leaves at Ctrl-Break reaches the
// console as Ctrl-C.
uint16_t DosConsole::wait_key() {
  Regs r;
  r.ax = 0x0000;
  machine_.interrupt(0x16, r);
  return r.ax == 0x0000 ? kCtrlC : r.ax;
}

std::optional<uint16_t> DosConsole::poll_key() {
  Regs r;
  r.ax = 0x0100;
  machine_.interrupt(0x16, r);
  if (r.zero()) return std::nullopt;
  return wait_key();
}

std::optional<uint8_t> DosConsole::next_char(bool wait) {
  if (pending_scan_) {
    const uint8_t scan = *pending_scan_;
    pending_scan_.reset();
    return scan;
  }
  const std::optional<uint16_t> key = wait ? std::optional<uint16_t>(wait_key()) : poll_key();
  if (!key) return std::nullopt;
  const auto character = static_cast<uint8_t>(*key);
  if (character == 0) pending_scan_ = static_cast<uint8_t>(*key >> 8);
  return character;
}

void DosConsole::ctrl_c() {
  write_char('^');
  write_char('C');
  write_char(kReturn);
  write_char(kLineFeed);
  Regs r;
  machine_.interrupt(0x23, r);
}

uint8_t DosConsole::read_char(bool ctrl_c_check) {
  for (;;) {
    const bool was_pending = pending_scan_.has_value();
    const uint8_t c = *next_char(true);
    if (!ctrl_c_check || was_pending || c != kCtrlC) return c;
    ctrl_c();
  }
}

void DosConsole::erase_last(std::string& line) {
  const auto c = static_cast<uint8_t>(line.back());
  line.pop_back();
  for (int n = shown_with_caret(c) ? 2 : 1; n > 0; --n) {
    write_char(kBackspace);
    write_char(' ');
    write_char(kBackspace);
  }
}

std::string DosConsole::read_line(uint32_t max_chars) {
  pending_scan_.reset();
  std::string line;
  for (;;) {
    const uint16_t key = wait_key();
    const auto c = static_cast<uint8_t>(key);
    if (c == 0) continue;  // keys without a character do not edit the line
    if (c == kReturn) break;
    if (c == kBackspace) {
      if (!line.empty()) erase_last(line);
    } else if (c == kCtrlC) {
      ctrl_c();
      line.clear();
    } else if (c == kEscape) {
      write_char('\\');
      write_char(kReturn);
      write_char(kLineFeed);
      line.clear();
    } else if (line.size() >= max_chars) {
      write_char(kBell);
    } else {
      line.push_back(static_cast<char>(c));
      if (shown_with_caret(c)) {
        write_char('^');
        write_char(static_cast<uint8_t>(c + '@'));
      } else {
        write_char(c);
      }
    }
  }
  write_char(kReturn);
  return line;
}

void DosConsole::buffered_input(Regs& regs) {
  const uint32_t record = linear(regs.ds, regs.dx);
  Memory& m = machine_.memory();
  const uint32_t capacity = std::min<uint32_t>(m.read8(record), kMaxLineChars + 1);
  if (capacity == 0) return;
  const std::string line = read_line(capacity - 1);
  m.write8(record + 1, static_cast<uint8_t>(line.size()));
  for (size_t i = 0; i < line.size(); ++i) m.write8(record + 2 + static_cast<uint32_t>(i), static_cast<uint8_t>(line[i]));
  m.write8(record + 2 + static_cast<uint32_t>(line.size()), kReturn);
}

uint16_t DosConsole::read_stdin(uint32_t address, uint16_t count) {
  if (count == 0) return 0;
  if (stdin_pending_.empty()) {
    stdin_pending_ = read_line(kMaxLineChars - 1) + "\r\n";
    write_char(kLineFeed);
  }
  const auto n = static_cast<uint16_t>(std::min<size_t>(count, stdin_pending_.size()));
  for (uint16_t i = 0; i < n; ++i) machine_.memory().write8(address + i, static_cast<uint8_t>(stdin_pending_[i]));
  stdin_pending_.erase(0, n);
  return n;
}

void DosConsole::flush_type_ahead() {
  pending_scan_.reset();
  stdin_pending_.clear();
  for (int i = 0; i < kFlushLimit && poll_key(); ++i) {
  }
}

void DosConsole::run_after_flush(Regs& regs) {
  flush_type_ahead();
  switch (regs.al()) {
    case 0x01: read_with_echo(regs); break;
    case 0x06: direct_console(regs); break;
    case 0x07: regs.set_al(read_char(false)); break;
    case 0x08: regs.set_al(read_char(true)); break;
    case 0x0A: buffered_input(regs); break;
    default: break;
  }
}

}  // namespace pc
