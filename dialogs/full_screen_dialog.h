#pragma once
// The set-up shared by the dialogs that take the whole screen (the font
// dialog and the index): the shell sizes the dialog, and in full-screen mode
// the dialog is stretched up over the place of the hidden task bar.

#include <cstdint>

#include "platform/handles.h"

// Asks the shell to set the dialog up with `flags` (kDialogInit* values),
// adding the caption's OK button when the program does not run full screen.
// In full-screen mode the dialog then starts at the top of the screen and
// keeps its right and bottom edges.
void InitFullScreenDialog(pf::HWin dialog, std::uint32_t flags);
