/*
 * Translates browser keyboard data into PC terms with two stateless functions that do not depend
 * on each other. The first finds a key position name in a constant table and gives back the key
 * stored with it, or nothing. The second reduces a set of modifier flags, several of which may be
 * set, to a key state with room for one modifier, and carries the two lock states beside it.
 */
#include "platform/host/browser_keys.h"

#include <array>

namespace pchost {

namespace {

// One table row. Names are unique in the table, but make codes are not: Enter and NumpadEnter
// share 0x1C and differ only in the E0 mark, so both parts of a key must stay together.
struct CodeKey {
  std::string_view code;
  PhysicalKey key;
};

// Set-1 make codes; E0 keys marked.
constexpr std::array kCodeKeys = {
    CodeKey{"Escape", {0x01, false}},
    CodeKey{"Digit1", {0x02, false}},
    CodeKey{"Digit2", {0x03, false}},
    CodeKey{"Digit3", {0x04, false}},
    CodeKey{"Digit4", {0x05, false}},
    CodeKey{"Digit5", {0x06, false}},
    CodeKey{"Digit6", {0x07, false}},
    CodeKey{"Digit7", {0x08, false}},
    CodeKey{"Digit8", {0x09, false}},
    CodeKey{"Digit9", {0x0A, false}},
    CodeKey{"Digit0", {0x0B, false}},
    CodeKey{"Minus", {0x0C, false}},
    CodeKey{"Equal", {0x0D, false}},
    CodeKey{"Backspace", {0x0E, false}},
    CodeKey{"Tab", {0x0F, false}},
    CodeKey{"KeyQ", {0x10, false}},
    CodeKey{"KeyW", {0x11, false}},
    CodeKey{"KeyE", {0x12, false}},
    CodeKey{"KeyR", {0x13, false}},
    CodeKey{"KeyT", {0x14, false}},
    CodeKey{"KeyY", {0x15, false}},
    CodeKey{"KeyU", {0x16, false}},
    CodeKey{"KeyI", {0x17, false}},
    CodeKey{"KeyO", {0x18, false}},
    CodeKey{"KeyP", {0x19, false}},
    CodeKey{"BracketLeft", {0x1A, false}},
    CodeKey{"BracketRight", {0x1B, false}},
    CodeKey{"Enter", {0x1C, false}},
    CodeKey{"ControlLeft", {0x1D, false}},
    CodeKey{"KeyA", {0x1E, false}},
    CodeKey{"KeyS", {0x1F, false}},
    CodeKey{"KeyD", {0x20, false}},
    CodeKey{"KeyF", {0x21, false}},
    CodeKey{"KeyG", {0x22, false}},
    CodeKey{"KeyH", {0x23, false}},
    CodeKey{"KeyJ", {0x24, false}},
    CodeKey{"KeyK", {0x25, false}},
    CodeKey{"KeyL", {0x26, false}},
    CodeKey{"Semicolon", {0x27, false}},
    CodeKey{"Quote", {0x28, false}},
    CodeKey{"Backquote", {0x29, false}},
    CodeKey{"ShiftLeft", {0x2A, false}},
    CodeKey{"Backslash", {0x2B, false}},
    CodeKey{"KeyZ", {0x2C, false}},
    CodeKey{"KeyX", {0x2D, false}},
    CodeKey{"KeyC", {0x2E, false}},
    CodeKey{"KeyV", {0x2F, false}},
    CodeKey{"KeyB", {0x30, false}},
    CodeKey{"KeyN", {0x31, false}},
    CodeKey{"KeyM", {0x32, false}},
    CodeKey{"Comma", {0x33, false}},
    CodeKey{"Period", {0x34, false}},
    CodeKey{"Slash", {0x35, false}},
    CodeKey{"ShiftRight", {0x36, false}},
    CodeKey{"NumpadMultiply", {0x37, false}},
    CodeKey{"AltLeft", {0x38, false}},
    CodeKey{"Space", {0x39, false}},
    CodeKey{"CapsLock", {0x3A, false}},
    CodeKey{"F1", {0x3B, false}},
    CodeKey{"F2", {0x3C, false}},
    CodeKey{"F3", {0x3D, false}},
    CodeKey{"F4", {0x3E, false}},
    CodeKey{"F5", {0x3F, false}},
    CodeKey{"F6", {0x40, false}},
    CodeKey{"F7", {0x41, false}},
    CodeKey{"F8", {0x42, false}},
    CodeKey{"F9", {0x43, false}},
    CodeKey{"F10", {0x44, false}},
    CodeKey{"NumLock", {0x45, false}},
    CodeKey{"ScrollLock", {0x46, false}},
    CodeKey{"Numpad7", {0x47, false}},
    CodeKey{"Numpad8", {0x48, false}},
    CodeKey{"Numpad9", {0x49, false}},
    CodeKey{"NumpadSubtract", {0x4A, false}},
    CodeKey{"Numpad4", {0x4B, false}},
    CodeKey{"Numpad5", {0x4C, false}},
    CodeKey{"Numpad6", {0x4D, false}},
    CodeKey{"NumpadAdd", {0x4E, false}},
    CodeKey{"Numpad1", {0x4F, false}},
    CodeKey{"Numpad2", {0x50, false}},
    CodeKey{"Numpad3", {0x51, false}},
    CodeKey{"Numpad0", {0x52, false}},
    CodeKey{"NumpadDecimal", {0x53, false}},
    CodeKey{"IntlBackslash", {0x56, false}},
    CodeKey{"F11", {0x57, false}},
    CodeKey{"F12", {0x58, false}},
    CodeKey{"NumpadEnter", {0x1C, true}},
    CodeKey{"ControlRight", {0x1D, true}},
    CodeKey{"NumpadDivide", {0x35, true}},
    CodeKey{"AltRight", {0x38, true}},
    CodeKey{"Home", {0x47, true}},
    CodeKey{"ArrowUp", {0x48, true}},
    CodeKey{"PageUp", {0x49, true}},
    CodeKey{"ArrowLeft", {0x4B, true}},
    CodeKey{"ArrowRight", {0x4D, true}},
    CodeKey{"End", {0x4F, true}},
    CodeKey{"ArrowDown", {0x50, true}},
    CodeKey{"PageDown", {0x51, true}},
    CodeKey{"Insert", {0x52, true}},
    CodeKey{"Delete", {0x53, true}},
};

}  // namespace

// Compares the whole name exactly, case included: "KeyA" gives {0x1E, false}, while "keya" or an
// empty name gives nothing.
std::optional<PhysicalKey> pc_key_for_code(std::string_view code) {
  // A plain scan in table order; as no name occurs twice, rows can be moved without changing any
  // result.
  for (const CodeKey& entry : kCodeKeys)
    if (entry.code == code) return entry.key;
  return std::nullopt;
}

KeyState key_state_of(BrowserModifiers modifiers) {
  KeyState state;
  // The order sets the priority, as only one modifier can be reported: Alt beats Ctrl, and Ctrl
  // beats Shift. Ctrl+Shift gives Ctrl, and all three together give Alt. With none held, the
  // modifier keeps the default of KeyState.
  if (modifiers.alt)
    state.modifier = Modifier::Alt;
  else if (modifiers.ctrl)
    state.modifier = Modifier::Ctrl;
  else if (modifiers.shift)
    state.modifier = Modifier::Shift;
  // The locks stand outside the chain above: they are copied whichever modifier won, and Caps Lock
  // is not turned into Shift.
  state.caps_lock = modifiers.caps_lock;
  state.num_lock = modifiers.num_lock;
  return state;
}

}  // namespace pchost
