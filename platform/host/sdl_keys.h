// The window's keyboard: an SDL key position (SDL_Scancode, which names the
// key where a US keyboard has it, whatever the layout) -> the PC key there,
// and SDL's modifier flags -> the BIOS key state.
//
// This header is free of SDL, as sdl_window.h is.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/host/keys.h"

namespace pchost {

// The PC key at an SDL scancode position (SDL_Scancode value); nothing for
// keys a PC keyboard does not have.
std::optional<PhysicalKey> pc_key_at(int sdl_scancode);

// Alt before Ctrl before Shift, as the BIOS takes one; the lock keys as
// SDL reports them (a KMOD_* mask).
KeyState key_state_of_sdl_mod(uint16_t mod);

}  // namespace pchost
