// The shared full-screen dialog set-up, in and out of full-screen mode.

#include <gtest/gtest.h>

#include "app/app_state.h"
#include "dialogs/full_screen_dialog.h"
#include "platform/constants.h"
#include "platform/dialog.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {

// What Procedure records while the dialog runs; each test clears it with `seen = {}` before the
// run and reads it after RunDialogFromTemplate returns.
struct Seen {
  pf::Rect bounds;
  std::uint32_t exStyle = 0;
};
Seen seen;

// Acts only on the init-dialog message: it calls InitFullScreenDialog, records the window's
// rectangle and extended style, then ends the dialog with OK so that RunDialogFromTemplate returns
// kIdOk.
pf::LResult Procedure(pf::HWin dialog, std::uint32_t message, pf::WParam, pf::LParam) {
  if (message != pf::kMsgInitDialog) return 0;
  InitFullScreenDialog(dialog, 30);
  pf::GetWindowRect(dialog, &seen.bounds);
  seen.exStyle = pf::GetWindowExStyle(dialog);
  pf::EndDialog(dialog, pf::kIdOk);
  return 1;
}

// An 80 x 40 template, so the 240 x 320 bounds the tests expect come from InitFullScreenDialog
// rather than from the template.
constexpr pf::DialogTemplate kSmall{900, pf::kStylePopup | pf::kStyleCaption | pf::kDialogCenter, 0,
                                    0, 0, 80, 40, u"Small", u"System", 8, {}};

class FullScreenDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pf::StartPlatform()); }
  void TearDown() override {
    // FullScreen is a global each test sets; resetting it keeps one test's mode out of the next.
    FullScreen = 0;
    pf::StopPlatform();
  }
};

TEST_F(FullScreenDialogTest, FillsTheScreenBelowTheTaskBarWithACaptionOkButton) {
  FullScreen = 0;
  seen = {};
  ASSERT_EQ(pf::RunDialogFromTemplate(kSmall, nullptr, Procedure, 0), pf::kIdOk);
  EXPECT_EQ(seen.bounds.left, 0);
  // Outside full-screen mode the dialog starts just below the task bar and still reaches the
  // bottom at 320.
  EXPECT_EQ(seen.bounds.top, pf::kTaskBarHeight);
  EXPECT_EQ(seen.bounds.right, 240);
  EXPECT_EQ(seen.bounds.bottom, 320);
  EXPECT_NE(seen.exStyle & pf::kExStyleCaptionOkButton, 0u);
}

TEST_F(FullScreenDialogTest, InFullScreenModeCoversTheTaskBarsPlaceWithoutTheButton) {
  FullScreen = 1;
  seen = {};
  ASSERT_EQ(pf::RunDialogFromTemplate(kSmall, nullptr, Procedure, 0), pf::kIdOk);
  EXPECT_EQ(seen.bounds.left, 0);
  EXPECT_EQ(seen.bounds.top, 0);
  EXPECT_EQ(seen.bounds.right, 240);
  EXPECT_EQ(seen.bounds.bottom, 320);
  EXPECT_EQ(seen.exStyle & pf::kExStyleCaptionOkButton, 0u);
}

}  // namespace
