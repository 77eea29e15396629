/*
 * Builds the window's bar: a shell menu bar on platform 4.21 or newer, otherwise a command bar
 * carrying the Go menu, storing the bar window and its height in App. Either kind then gets the
 * tooltips, the seven 16x16 toolbar images and their buttons. App.Instance and App.MainWindow must
 * be set first; SetUpView reads BarHeight afterwards.
 */
#include "app/menu_bar.h"

#include <array>
#include <string_view>

#include "app/app_state.h"
#include "app/main_window.h"
#include "platform/controls/commandbar.h"
#include "platform/controls/menubar.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {

constexpr int kCommandBarId = 1;
constexpr int kToolbarImages = 7;

constexpr std::array<pf::BarButton, 7> kToolbarButtons = {{
    {0, kCmdPreviousArticle},
    {1, kCmdToday},
    {2, kCmdNextArticle},
    {3, kCmdFont},
    {4, kCmdSearch},
    {5, kCmdSearchAgain},
    {6, kCmdChooseArticle},
}};

// The first text belongs to the menu that heads the bar.
constexpr std::array<std::u16string_view, 8> kToolTips = {
    u"", u"Previous Day", u"Today", u"Next Day", u"Choose Font", u"Search", u"Search Again", u"Choose Article",
};

// For example, 4.20 gives false, while 4.21 and 5.0 give true.
bool NewerThan420(pf::PlatformVersion version) {
  return version.major > 4 || (version.major == 4 && version.minor >= 21);
}

}  // namespace

void BuildMenuBar() {
  // ShellMenuBar is only ever set here, never cleared.
  if (NewerThan420(pf::GetPlatformVersion())) App.ShellMenuBar = 1;

  if (App.ShellMenuBar == 0) {
    App.BarWindow = pf::CommandBarCreate(App.Instance, App.MainWindow, kCommandBarId);
    App.BarHeight = pf::CommandBarHeight(App.BarWindow);
    pf::CommandBarInsertMenubar(App.BarWindow, App.Instance, kMenuResourceGo, 0);
  } else {
    pf::ShellMenuBarInfo info;
    info.owner = App.MainWindow;
    info.flags = pf::kMenuBarNoInputButton;
    info.recordId = kMenuBarRecord;
    info.instance = App.Instance;
    // If creation fails, BarWindow keeps its earlier value, so the toolbar steps below are
    // skipped.
    if (pf::HWin bar = pf::CreateShellMenuBar(info)) App.BarWindow = bar;
    pf::Rect rect;
    // Without a window rectangle, BarHeight keeps its earlier value.
    if (App.BarWindow != nullptr && pf::GetWindowRect(App.BarWindow, &rect)) {
      App.BarHeight = rect.Height();
      // Leave the column of the window's scroll bar free, scroll bar or not.
      pf::MoveWindow(App.BarWindow, rect.left, rect.top,
                     rect.Width() - pf::GetSystemMetrics(pf::kMetricVScrollWidth), rect.Height(), true);
    }
  }
  if (App.BarWindow == nullptr) return;

  // The eight texts cover the heading menu plus the seven buttons.
  pf::CommandBarAddToolTips(App.BarWindow, kToolTips);
  pf::CommandBarAddBitmap(App.BarWindow, App.Instance, kBitmapToolbar, kToolbarImages, 16, 16);
  pf::CommandBarAddButtons(App.BarWindow, kToolbarButtons);
  if (FullScreen != 0 && App.ShellMenuBar == 0) pf::CommandBarAddAdornments(App.BarWindow, 0);
  pf::CommandBarShow(App.BarWindow, true);
}
