// A screen that changes size while windows are open, as the desktop window's
// resizing makes it: the framebuffer, the task bar, and each window following
// the edges it is tied to, with its size message.
#include <gtest/gtest.h>

#include <string>

#include "platform/constants.h"
#include "platform/message.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "tests/platform_core/core_fixture.h"

namespace core_test {
namespace {

std::string Show(const pf::Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

class ScreenResize : public Core {
 protected:
  void TearDown() override {
    Core::TearDown();
    pf::SetScreenSize(240, 320);  // the next test's screen
  }
};

TEST_F(ScreenResize, WindowsFollowTheEdgesTheyAreTiedTo) {
  struct Case {
    const char* what;
    pf::Rect before;  // on 240 x 320
    pf::Rect after;   // on 480 x 400
  };
  const Case cases[] = {
      {"main window below the task bar", {0, 26, 240, 320}, {0, 26, 480, 400}},
      {"full screen", {0, 0, 240, 320}, {0, 0, 480, 400}},
      {"bar at the bottom, short of the scroll bar", {0, 294, 227, 320}, {0, 374, 467, 400}},
      {"button in the bottom right corner", {214, 294, 240, 320}, {454, 374, 480, 400}},
      {"panel above the button", {0, 214, 240, 294}, {0, 294, 480, 374}},
      {"small box in the top left", {10, 40, 110, 140}, {10, 40, 110, 140}},
  };
  std::vector<pf::HWin> windows;
  for (const Case& c : cases) windows.push_back(MakeTop(pf::kStyleVisible | pf::kStylePopup, c.before));
  Pump();
  Log().clear();
  ASSERT_TRUE(pf::ResizeScreen(480, 400));
  EXPECT_EQ(pf::ScreenWidth(), 480);
  EXPECT_EQ(pf::ScreenHeight(), 400);
  for (std::size_t i = 0; i < windows.size(); ++i) {
    pf::Rect r;
    ASSERT_TRUE(pf::GetWindowRect(windows[i], &r));
    EXPECT_EQ(Show(r), Show(cases[i].after)) << cases[i].what;
  }
  pf::Rect bar;
  ASSERT_TRUE(pf::GetWindowRect(pf::GetTaskBar(), &bar));
  EXPECT_EQ(Show(bar), Show(pf::Rect{0, 0, 480, pf::kTaskBarHeight}));
  // The main window heard of its new size; the box that stayed did not.
  bool mainSized = false;
  for (const Seen& s : Log()) {
    EXPECT_FALSE(s.window == windows.back() && s.message == pf::kMsgSize);
    if (s.window == windows.front() && s.message == pf::kMsgSize) mainSized = (s.lParam & 0xFFFF) == 480;
  }
  EXPECT_TRUE(mainSized);
  // The composed screen is the new size.
  pf::ComposeScreen();
  EXPECT_EQ(pf::ScreenSurface().Width(), 480);
  EXPECT_EQ(pf::ScreenSurface().Height(), 400);
}

TEST_F(ScreenResize, ASmallerScreenKeepsEveryWindowOnItAndChildrenSpanning) {
  const pf::HWin main = MakeTop(pf::kStyleVisible | pf::kStylePopup, {0, 26, 240, 320});
  const pf::HWin bar = MakeChild(main, {0, 0, 240, 24});
  const pf::HWin side = MakeChild(main, {10, 30, 50, 60});
  const pf::HWin box = MakeTop(pf::kStyleVisible | pf::kStylePopup, {100, 60, 230, 200});
  ASSERT_TRUE(pf::ResizeScreen(160, 180));
  pf::Rect r;
  ASSERT_TRUE(pf::GetWindowRect(main, &r));
  EXPECT_EQ(Show(r), Show(pf::Rect{0, 26, 160, 180}));
  ASSERT_TRUE(pf::GetWindowRect(bar, &r));
  EXPECT_EQ(r.Width(), 160);  // the bar spans the narrower window
  ASSERT_TRUE(pf::GetWindowRect(side, &r));
  EXPECT_EQ(r.Width(), 40);
  ASSERT_TRUE(pf::GetWindowRect(box, &r));
  EXPECT_EQ(Show(r), Show(pf::Rect{30, 40, 160, 180}));  // moved back on, as large as it was
  // Limits, and no screen without the platform.
  ASSERT_TRUE(pf::ResizeScreen(10, 99999));
  EXPECT_EQ(pf::ScreenWidth(), 64);
  EXPECT_EQ(pf::ScreenHeight(), 2048);
  pf::StopPlatform();
  EXPECT_FALSE(pf::ResizeScreen(300, 300));
}

}  // namespace
}  // namespace core_test
