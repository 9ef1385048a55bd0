/*
 * Answers the serial and printer interrupts with fixed values in the caller's registers; no state
 * is kept, so a reply never depends on earlier calls.
 */
#include "platform/serial_printer.h"

namespace pc {

namespace {
constexpr uint8_t kLineTimeOut = 0x80;
constexpr uint8_t kPrinterReady = 0x90;  // bit 7 not busy, bit 4 selected
}  // namespace

SerialPrinter::SerialPrinter(Machine& machine) {
  machine.serve(0x14, serve_serial);
  machine.serve(0x17, serve_printer);
}

void SerialPrinter::serve_serial(Regs& regs) {
  switch (regs.ah()) {
    case 0x00:
    case 0x02:
    case 0x03:
      // Writes all of AX to clear AL, which the send case must keep.
      regs.ax = static_cast<uint16_t>(kLineTimeOut << 8);
      break;
    case 0x01:
      regs.set_ah(kLineTimeOut);
      break;
    default:
      break;
  }
}

void SerialPrinter::serve_printer(Regs& regs) {
  if (regs.ah() <= 0x02) regs.set_ah(kPrinterReady);
}

}  // namespace pc
