// The page's keyboard: a browser key position (KeyboardEvent.code, which
// names the key where a US keyboard has it, whatever the layout) -> the PC
// key there, and the event's modifier flags -> the BIOS key state.
#pragma once

#include <optional>
#include <string_view>

#include "platform/host/keys.h"

namespace pchost {

// Nothing for keys a PC keyboard does not have (and for unknown names).
std::optional<PhysicalKey> pc_key_for_code(std::string_view code);

struct BrowserModifiers {
  bool shift = false, ctrl = false, alt = false;
  bool caps_lock = false, num_lock = false;
};
KeyState key_state_of(BrowserModifiers modifiers);

}  // namespace pchost
