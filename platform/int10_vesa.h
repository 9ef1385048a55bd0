// VESA BIOS extension functions (int 10h, AH = 4Fh). Every function
// returns AX = 004Fh on success and 014Fh on failure.
//
//   4F00h  controller information into ES:DI (256 bytes, 512 when the block
//          starts with "VBE2"): "VESA", version 1.2, OEM name, mode list,
//          video memory in 64 KB units
//   4F01h  mode information of mode CX into ES:DI (256 bytes): attributes,
//          window A (readable and writable, 64 KB granularity and size at
//          segment A000h), bytes per line, resolution, bits per pixel,
//          memory model, direct-colour fields
//   4F02h  set mode BX (bit 15: keep video memory; otherwise it is cleared
//          and the default 256-colour palette loaded); BIOS modes below 100h
//          too; modes not in the list, and linear-buffer requests (bit 14),
//          fail
//   4F03h  current mode -> BX
//   4F05h  window position: BH = 0 set window BL (0 = A) to DX, BH = 1 get
//          it into DX; DX in granularity units (64 KB); accepted in any mode
#pragma once

#include "platform/machine.h"

namespace pc {

struct VideoHardware;

// AH = 4Fh. False for other functions.
bool int10_vesa_service(VideoHardware& hw, Regs& regs);

}  // namespace pc
