#pragma once
// Copying the handheld's screen into the desktop window's own surface: each
// screen pixel becomes a scale x scale block (nearest neighbour), converted to
// whatever pixel format the window system gave the surface.

#include <SDL.h>

#include "platform/handles.h"
#include "platform/region.h"
#include "platform/surface.h"

namespace pf {

// Copies the part `box` of `screen` (screen pixels; clipped to the screen)
// into `out` at `scale` (1 .. 16) and returns the window rectangle written
// (clipped to `out`; empty when nothing was). Any format of 1 to 4 bytes a
// pixel with colour masks is converted through its masks and shifts; a
// format without masks (a palette) is converted through SDL. Locks `out`
// when it must be locked.
Rect ScaleIntoSurface(const Surface& screen, const Rect& box, int scale, SDL_Surface* out);

// Fills the parts of `out` right of and below a screen of `screenWidth` x
// `screenHeight` shown at `scale` with `colour` (0x00RRGGBB).
void FillMargins(int screenWidth, int screenHeight, int scale, Pixel colour, SDL_Surface* out);

}  // namespace pf
