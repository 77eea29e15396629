#include "dialogs/full_screen_dialog.h"

#include "app/app_state.h"
#include "platform/shell.h"
#include "platform/window.h"

void InitFullScreenDialog(pf::HWin dialog, std::uint32_t flags) {
  if (FullScreen == 0) flags |= pf::kDialogInitDoneButton;
  pf::ShellInitDialog(dialog, flags);
  if (FullScreen == 0) return;
  pf::Rect bounds;
  if (!pf::GetWindowRect(dialog, &bounds)) return;
  // Up to the top of the screen, over the place of the hidden task bar; the
  // shell sizes these dialogs from the left edge, so the right and bottom
  // edges are the width and the height.
  pf::SetWindowPos(dialog, nullptr, bounds.left, 0, bounds.right, bounds.bottom,
                   pf::kPosNoZOrder | pf::kPosNoRedraw);
}
