// Video BIOS text and drawing functions (int 10h), in text and graphics
// modes alike.
//
//   AH=01h  cursor shape: CH start line (bit 5 hides it), CL end line
//   AH=02h  set cursor of page BH to row DH, column DL
//   AH=03h  get cursor of page BH: DH row, DL column, CH/CL shape
//   AH=06h  scroll window CH,CL..DH,DL up by AL lines (0: clear), new lines
//           in attribute BH (graphics modes: colour BH), on the active page
//   AH=07h  the same, down
//   AH=08h  read character AL and attribute AH at the cursor of page BH
//           (graphics modes: the character whose glyph matches, or 0)
//   AH=09h  write character AL, attribute BL, CX times at the cursor of
//           page BH; graphics modes: colour BL, bit 7 = exclusive-or
//           (not in 256-colour modes); the cursor does not move
//   AH=0Ah  the same, keeping the attributes (text modes)
//   AH=0Ch  write dot: AL colour (bit 7 = exclusive-or except in 256-colour
//           modes), BH page, CX column, DX row; off-screen dots are ignored
//   AH=0Dh  read dot -> AL
//   AH=0Eh  teletype AL with colour BL (graphics modes): CR, LF, BS, BEL
//           (a beep, nothing drawn); the screen scrolls at the bottom
//   AH=11h  character sets: AL=01h/11h 8 x 14, 02h/12h 8 x 8, 04h/14h 8 x 16
//           for text modes; 20h int 1Fh <- ES:BP; 21h int 43h <- ES:BP with
//           CX rows per glyph; 22h/23h/24h int 43h <- the 8 x 14 / 8 x 8 /
//           8 x 16 set; for 21h..24h BL gives the rows (00h: DL, 01h: 14,
//           02h: 25, 03h: 43). 30h information: BH = 0 int 1Fh, 1 int 43h,
//           2 8 x 14, 3 8 x 8, 4 8 x 8 upper half, 5 and 7 alternates, 6 8 x 16
//           -> ES:BP, CX rows per glyph, DL rows - 1
//   AH=13h  write string ES:BP, CX characters, at DH,DL of page BH, attribute
//           BL or (AL bit 1) attributes in the string; AL bit 0 moves the cursor
#pragma once

#include "platform/machine.h"

namespace pc {

struct VideoHardware;

// AH = 01h..03h, 06h..0Eh, 11h, 13h. False for other functions.
bool int10_text_service(VideoHardware& hw, Regs& regs);

}  // namespace pc
