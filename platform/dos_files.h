// DOS file functions (interrupt 21h) over host files. Names are zero-
// terminated at DS:DX (see dos_paths.h for how they reach the host).
//
//   3Ch  create or truncate (CX attributes; bit 0 read-only): AX = handle
//   3Dh  open, AL bits 0-2 access (0 read, 1 write, 2 both): AX = handle
//   3Eh  close BX
//   3Fh  read CX bytes from BX into DS:DX: AX = bytes read (0 at the end)
//   40h  write CX bytes from DS:DX to BX: AX = bytes written (fewer or 0
//        when the disk is full); CX = 0 sets the file's size to the position
//   41h  delete the file named at DS:DX
//   42h  seek BX: AL origin (0 start, 1 position, 2 end), CX:DX offset;
//        DX:AX = new position (32-bit, wrapping)
//   43h  AL = 0: CX = attributes (01h read-only, 10h directory, 20h
//        archive); AL = 1: set the read-only bit from CX
//
// The device names CON, NUL, PRN (LPT1..3) and AUX (COM1..4), with any
// extension in any directory, open those devices instead of host files.
//
// Handles: 0 standard input, 1 standard output, 2 standard error (all the
// console), 3 auxiliary (reads end at once, writes are discarded), 4 printer
// (writes discarded); files get the first free handle from 5 up to 19.
// Errors (CF = 1, AX): 2 file not found, 3 path not found, 4 too many open
// files, 5 access denied (also for a directory, a FIFO or a device: only
// regular host files open, and the host message says which it was), 6 invalid
// handle, 12 invalid access code, 1Dh write fault and 1Eh read fault (the
// host's disk failed: EIO).
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/dos.h"
#include "platform/dos_console.h"
#include "platform/dos_paths.h"
#include "platform/file_trouble.h"
#include "platform/machine.h"

namespace pc {

constexpr int kDosHandles = 20;
enum class DosDevice { Console, Null, Printer, Aux };
constexpr uint32_t kDosNameLimit = 128;  // bytes searched for the terminating zero

class DosFiles {
 public:
  DosFiles(Machine& machine, Dos& dos, DosConsole& console);
  ~DosFiles();
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  // The last host file operation that failed or came up short, until a
  // later open or close succeeds.
  const std::optional<FileTrouble>& trouble() const { return trouble_; }

 private:
  enum class Kind { Closed, Console, Null, Aux, Printer, File };
  struct Handle {
    Kind kind = Kind::Closed;
    int fd = -1;
    bool readable = false;
    bool writable = false;
  };

  void create(Regs& regs);
  void open(Regs& regs);
  void close(Regs& regs);
  void read(Regs& regs);
  void write(Regs& regs);
  void remove(Regs& regs);
  void seek(Regs& regs);
  void attributes(Regs& regs);

  Handle* handle(uint16_t number);
  int free_handle() const;
  std::optional<std::string> name_at(const Regs& regs) const;
  void open_host(Regs& regs, int flags, bool readable, bool writable);
  struct Resolved {
    uint16_t error = 0;
    HostPath host;
  };
  Resolved resolve(const std::optional<std::string>& name) const;
  void note_failure(const std::string& path, int error);
  void refuse_non_file(Regs& regs, const std::string& path, mode_t mode);

  Machine& machine_;
  DosConsole& console_;
  std::array<Handle, kDosHandles> handles_;
  std::array<std::string, kDosHandles> host_paths_;  // of the file handles
  std::optional<FileTrouble> trouble_;
};

}  // namespace pc
