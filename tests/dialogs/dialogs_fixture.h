#pragma once
// The platform started with the program's resources and the test font, and a
// queue of steps that run one at a time whenever the program is idle (inside
// a dialog's modal loop too), so that a test drives a modal dialog as a user
// would. Pictures of the screen compare with golden files in
// tests/dialogs/golden/ (one character a pixel: '#' dark, '.' white, 'o'
// anything else); CORVELLA_UPDATE_GOLDEN=1 writes them again.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/handles.h"

namespace dialogs_test {

class DialogsFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs `step` the next time the program is idle, after the steps before.
  void Then(std::function<void()> step);
};

// The screen as composed now, cut to `r` (screen coordinates).
std::vector<std::string> Picture(pf::Rect r);
// Compares with golden/NAME.txt (or writes it, see above) and saves
// NAME.png in the build folder for a look. Pixels inside `masked` (drawn in
// an installed font, which differs between machines) are left out as ' '.
void ExpectGolden(const std::string& name, pf::Rect r, pf::Rect masked = {});
// Pixels of exactly this colour inside `r` (screen coordinates).
int CountColour(pf::Rect r, std::uint32_t pixel);
// The control's rectangle on the screen.
pf::Rect ScreenRect(pf::HWin window);

}  // namespace dialogs_test
