// Every device of the assembled PC, in the order they are installed.
// Internal to platform/: the host side sees only pc::PC.
#pragma once

#include "platform/bios_clock.h"
#include "platform/bios_equipment.h"
#include "platform/bios_keyboard.h"
#include "platform/dos.h"
#include "platform/dos_console.h"
#include "platform/dos_files.h"
#include "platform/dos_memory.h"
#include "platform/dos_process.h"
#include "platform/dpmi.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "platform/pit.h"
#include "platform/serial_printer.h"
#include "platform/video.h"

namespace pc {

struct Devices {
  explicit Devices(Machine& machine);
  void power_on();

  Machine& machine;
  Video video;
  BiosEquipment equipment;
  BiosKeyboard keyboard;
  BiosClock clock;
  SerialPrinter serial_printer;
  Pit pit;
  DosMemory dos_memory;
  Dos dos;
  DosConsole dos_console;
  DosFiles dos_files;
  DosProcess dos_process;
  MouseDriver mouse;
  Dpmi dpmi;
};

}  // namespace pc
