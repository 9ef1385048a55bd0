/*
 * Reaches the mouse and keyboard through one shared register block, and applies key values to the
 * viewer state. call_interrupt fills the block, raises the interrupt and returns AX; callers read
 * other results from the block before the next call overwrites them. take_register_block must run
 * before any of this.
 */
#include "viewer/controls.h"

#include "viewer/mesh.h"

namespace torus {
namespace {

RegisterBlock* g_regs = nullptr;

}  // namespace

RegisterBlock* regs() {
  assert(g_regs != nullptr);
  return g_regs;
}

void take_register_block() {
  g_regs = rt_register_block();
}

// Bits above the low 16 are ignored: FFFFh gives -1 and 7FFFh gives 32767.
int32_t sign_extend16(int32_t value) {
  return static_cast<int32_t>(
      static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu)));
}

int32_t call_interrupt(int32_t number, int32_t ax, int32_t bx, int32_t cx, int32_t dx, int32_t bp, int32_t ds,
                       int32_t es) {
  RegisterBlock* r = regs();
  r->ax = ax;
  r->bx = bx;
  r->cx = cx;
  r->dx = dx;
  r->bp = bp;
  r->ds = ds;
  r->es = es;
  rt_interrupt(number);
  return sign_extend16(r->ax);
}

int32_t mouse_present() {
  call_interrupt(0x21, 0x3533);
  // A null vector means no driver, so interrupt 33h is not raised.
  if (sign_extend16(regs()->bx) == 0 && sign_extend16(regs()->es) == 0) return 0;
  call_interrupt(0x33, 0x21);
  call_interrupt(0x33, 0x0B);
  return call_interrupt(0x33, 0);
}

int32_t mouse_buttons() {
  call_interrupt(0x33, 3);
  return sign_extend16(regs()->bx) & 3;
}

MouseMotion read_mouse_motion() {
  call_interrupt(0x33, 0x0B);
  return MouseMotion{sign_extend16(regs()->cx), sign_extend16(regs()->dx)};
}

int32_t key_value(int32_t key_word) {
  const int32_t character = key_word & 0xFF;
  if (character != 0) return character;
  // Left arrives as 4B00h and gives -75. A word sign-extended by call_interrupt, such as
  // FFFF8500h, gives -16777093, far from the arrow values.
  return -static_cast<int32_t>(static_cast<uint32_t>(key_word) >> 8);
}

int32_t read_key() {
  return key_value(call_interrupt(0x16, 0));
}

void beep() {
  rt_write_char(7, rt_channel(0));
}

KeyResult handle_key(ViewerState& s, int32_t key, bool vertex_normals) {
  switch (key) {
    case kKeyMinus:
      s.ambient = s.ambient - 3.0;
      // Clamped after the step: 2 becomes -1, then 0.
      if (s.ambient < 0.0) s.ambient = 0.0;
      return KeyResult::kDone;
    case kKeyPlus:
      s.ambient = s.ambient + 3.0;
      if (s.ambient > 189.0) s.ambient = 189.0;
      return KeyResult::kDone;
    case kKeyLeft:
      // At the limit the key still counts as done, with no rebuild and no beep. Otherwise the
      // count changes first, because build_torus takes it from s.
      if (s.sectors > kMinCount) {
        s.sectors = s.sectors - 1;
        build_torus(s, vertex_normals);
      }
      return KeyResult::kDone;
    case kKeyRight:
      if (s.sectors < kMaxCount) {
        s.sectors = s.sectors + 1;
        build_torus(s, vertex_normals);
      }
      return KeyResult::kDone;
    case kKeyUp:
      if (s.sections < kMaxCount) {
        s.sections = s.sections + 1;
        build_torus(s, vertex_normals);
      }
      return KeyResult::kDone;
    case kKeyDown:
      if (s.sections > kMinCount) {
        s.sections = s.sections - 1;
        build_torus(s, vertex_normals);
      }
      return KeyResult::kDone;
    case kKeyEnter:
      return KeyResult::kReset;
    case kKeyEsc:
      return KeyResult::kExit;
    default:
      return KeyResult::kUnknown;
  }
}

}  // namespace torus
