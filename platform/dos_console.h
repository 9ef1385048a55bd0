// DOS console functions (interrupt 21h). Output goes through the video
// BIOS teletype (int 10h AH = 0Eh, active page, colour 7) and is mirrored to
// the host terminal; input comes from the BIOS keyboard (int 16h).
//
//   01h  wait for a key, echo it: AL       (Ctrl-C: "^C", int 23h)
//   02h  write DL (tab: blanks to the next multiple of 8 on screen)
//   05h  printer output of DL: discarded
//   06h  DL = FFh: AL = key and ZF = 0, or ZF = 1 and AL = 0 when none waits;
//        other DL: write DL
//   07h  wait for a key, no echo, no Ctrl-C check: AL
//   08h  wait for a key, no echo: AL       (Ctrl-C: "^C", int 23h)
//        01h/06h/07h/08h give a key without character as AL = 0 and then
//        its scan code on the next call; Ctrl-Break (keystroke 0000h)
//        comes as Ctrl-C
//   09h  write the text at DS:DX up to "$"
//   0Ah  buffered line input into the record at DS:DX: +0 capacity
//        including the CR (at most 128 used), +1 characters read, +2 text
//        and CR; echo, backspace, Esc starts again, CR ends
//   0Bh  AL = FFh when a key waits, else 00h
//   0Ch  flush the keyboard ring and the type-ahead, then run function AL
//        (01h, 06h, 07h, 08h, 0Ah; any other AL: nothing more)
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/dos.h"
#include "platform/machine.h"

namespace pc {

constexpr uint32_t kMaxLineChars = 127;  // plus the CR

class DosConsole {
 public:
  DosConsole(Machine& machine, Dos& dos);

  // One character to the screen and the host terminal.
  void write_char(uint8_t character);

  // Standard input read (handle 0): a whole line is read with echo and
  // delivered with CR LF; up to count bytes go to address. Returns the
  // number of bytes delivered.
  uint16_t read_stdin(uint32_t address, uint16_t count);

 private:
  void define_functions(Dos& dos);
  uint16_t wait_key();
  std::optional<uint16_t> poll_key();
  std::optional<uint8_t> next_char(bool wait);
  uint8_t read_char(bool ctrl_c_check);
  void ctrl_c();
  void erase_last(std::string& line);
  std::string read_line(uint32_t max_chars);
  void read_with_echo(Regs& regs);
  void direct_console(Regs& regs);
  void input_status(Regs& regs);
  void buffered_input(Regs& regs);
  void write_text(Regs& regs);
  void flush_type_ahead();
  void run_after_flush(Regs& regs);
  void write_raw(uint8_t character);

  Machine& machine_;
  std::optional<uint8_t> pending_scan_;  // second half of a key without character
  std::string stdin_pending_;            // rest of the line read for handle 0
};

}  // namespace pc
