// Mouse, keyboard and clock through the run-time library's register block,
// and the key table of the viewers.
//
//   interrupt  AX      service                      results read
//   21h        3533h   get vector of interrupt 33h  BX, ES (empty: no driver)
//   33h        21h     mouse software reset         -
//   33h        0Bh     motion since the last read   CX right, DX down (signed)
//   33h        0       reset driver, status         AX = FFFFh: mouse installed
//   33h        3       button state                 BX bit 0 left, bit 1 right
//   16h        0       wait for and read a key      AL character, AH scan code
//   1Ah        0200h   real-time clock              DH seconds (BCD)
//
//   key value  key        action (limits: ambient 0..189, counts 3..63)
//   45  "-"    ambient - 3          43  "+"    ambient + 3
//   -75 Left   sectors - 1          -77 Right  sectors + 1
//   -72 Up     sections + 1         -80 Down   sections - 1
//   13  Enter  reset_view           27  Esc    leave the frame loop
//   any other  beep (BEL on channel 0)
#pragma once

#include <cstdint>

#include "rtlib/rt.h"
#include "viewer/viewer_state.h"

namespace torus {

// Key values.
constexpr int32_t kKeyMinus = 45, kKeyPlus = 43, kKeyEnter = 13, kKeyEsc = 27;
constexpr int32_t kKeyLeft = -75, kKeyRight = -77, kKeyUp = -72, kKeyDown = -80;

// The program's RegisterBlock, taken by take_register_block (main's first step).
RegisterBlock* regs();
void take_register_block();

int32_t sign_extend16(int32_t value);
int32_t call_interrupt(int32_t number, int32_t ax, int32_t bx = 0, int32_t cx = 0, int32_t dx = 0,
                       int32_t bp = 0, int32_t ds = 0, int32_t es = 0);

int32_t mouse_present();
int32_t mouse_buttons();  // two low bits of the button mask
struct MouseMotion {
  int32_t horizontal = 0, vertical = 0;
};
MouseMotion read_mouse_motion();

// Key value of a BIOS key word (AH scan, AL character): the character, or
// minus the scan code (logical shift, so scan codes of 80h and above match
// no command).
int32_t key_value(int32_t key_word);
int32_t read_key();

// What a key did: the caller restores the start view for kReset, leaves the
// frame loop for kExit and beeps for kUnknown. Arrow keys inside the limits
// rebuild the mesh at once (with or without vertex normals).
enum class KeyResult { kDone, kReset, kExit, kUnknown };
KeyResult handle_key(ViewerState& s, int32_t key, bool vertex_normals = true);
void beep();

}  // namespace torus
