#pragma once

#include "picture/cell_glyphs.h"

// The 256 code page glyphs of the 8x16 VGA font, built into the program so that the window and
// the web page need no font file. Made from console-setup's Uni2-VGA16 and FullGreek-VGA16 by
// tools/make_vga_glyphs.cpp (`cmake --build build --target vga-glyphs`); its notice is in
// LICENSE.
const CellGlyphs& vgaGlyphs();
