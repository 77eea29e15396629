#pragma once
// System information and shell settings: metrics, the platform version, the
// common-controls start-up and the dialog base units.
//
// Metric values (pixels) of this handheld:
//   screen width / height    the screen size (shell.h)
//   vertical scroll bar      13 wide; arrows 13 high; thumb 13
//   horizontal scroll bar    13 high; arrows 13 wide
//   caption                  26 high (the height of the task bar)
//   border                   1;  dialog frame  2;  edge  2
//   menu                     24 high
//   icon 32 x 32, small icon 16 x 16
// Unknown indices give 0.

#include <cstdint>

#include "platform/handles.h"
#include "platform/input_panel.h"  // the input-panel calls, once declared here

namespace pf {

int GetSystemMetrics(int index);

struct PlatformVersion {
  int major = 4;
  int minor = 20;
};
// 4.20 unless set (the --os-version option).
PlatformVersion GetPlatformVersion();
void SetPlatformVersion(PlatformVersion version);

// Starts the common controls: nothing to do here; always succeeds.
bool InitCommonControls();

// The system's dialog base units: horizontal in the low word, vertical in the
// high word: those of the font "System" 8 that dialog templates use (6 and
// 13; dialog.h says how they are derived). A dialog unit is a quarter of the
// horizontal and an eighth of the vertical unit.
long GetDialogBaseUnits();

}  // namespace pf
