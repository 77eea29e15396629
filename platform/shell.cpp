// The screen (its size, the desktop, composing the windows into the
// framebuffer), the platform's start and stop, the task bar and full-screen
// requests.
#include "platform/shell.h"

#include <algorithm>
#include <cstring>

#include "platform/constants.h"
#include "platform/endpoint.h"
#include "platform/input_panel.h"
#include "platform/message.h"
#include "platform/controls/scrollbar.h"
#include "platform/window.h"
#include "platform/window_internal.h"

namespace pf {
namespace {

using namespace core;

// The background colour. It fills the desktop, the scratch buffer and the framebuffer at start.
constexpr Pixel kDesktopPixel = 0xFFFFFF;

// Holds all screen state. framebuffer is the last composed picture, scratch is the buffer
// ComposeScreen draws into before the two are swapped, and desktop is copied in first at each
// composition. changes counts compositions that altered a pixel, and bottomBar stays within 0 ..
// height / 2.
struct Screen {
  int width = 240;
  int height = 320;
  bool running = false;
  Surface framebuffer;
  Surface desktop;
  Surface scratch;
  std::uint64_t changes = 0;
  HWin taskBar = nullptr;
  int bottomBar = 0;
  ShellState shell;
};

// A function-local static, constructed on the first call.
Screen& Sc() {
  static Screen screen;
  return screen;
}

// Copies the visible part of a window (inside `clip`, screen coordinates)
// into `out`, then its visible children above it.
void Blit(HWin h, const Rect& clip, Surface* out, int depth) {
  const WindowRecord* r = FindLocal(h);
  // An unknown or hidden window, one without a surface, or nesting deeper than 64 levels is
  // skipped together with all its children.
  if (r == nullptr || (r->style & kStyleVisible) == 0 || !r->surface || depth > 64) return;
  const Rect s = ScreenRectOf(*r);
  const Rect part = IntersectRects(IntersectRects(s, clip), out->Bounds());
  const Surface& src = *r->surface;
  if (!part.Empty() && !src.Empty()) {
    for (int y = part.top; y < part.bottom; ++y) {
      const int sy = y - s.top;
      // The surface may be smaller than the window rectangle. Rows and columns outside it keep
      // whatever was drawn beneath.
      if (sy < 0 || sy >= src.Height()) continue;
      const int from = std::max(part.left, s.left);
      const int to = std::min(part.right, s.left + src.Width());
      if (to <= from) continue;
      std::memcpy(out->Row(y) + from, src.Row(sy) + (from - s.left),
                  static_cast<std::size_t>(to - from) * sizeof(Pixel));
    }
  }
  const Point o = ClientOriginOnScreen(*r);
  const Rect c = ClientAreaOf(*r);
  // Children are clipped to the parent's client area intersected with the parent's own clip, so
  // they never cover its frame.
  const Rect childClip = IntersectRects(Rect{o.x, o.y, o.x + c.Width(), o.y + c.Height()}, clip);
  if (childClip.Empty()) return;
  const std::vector<HWin> children = r->children;
  // Children are drawn in list order, so a later child covers an earlier one.
  for (HWin child : children) Blit(child, childClip, out, depth + 1);
}

// Paints only through PaintTaskBar between BeginPaint and EndPaint. Left-button presses and
// releases are swallowed, and every other message goes to DefaultWindowProc.
LResult TaskBarProc(HWin window, std::uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case kMsgPaint: {
      PaintInfo paint;
      const HDc dc = BeginPaint(window, &paint);
      if (dc != nullptr) {
        PaintTaskBar(window, dc);
        EndPaint(window, &paint);
      }
      return 0;
    }
    case kMsgEraseBackground:
      return 1;  // the paint fills everything
    case kMsgLButtonDown:
    case kMsgLButtonUp:
      return 0;  // no start menu here
    default:
      return DefaultWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

namespace core {

void NoteScreenChange() { /* composing compares pixels; nothing to keep */ }

Surface* DesktopSurface() { return &Sc().desktop; }

ShellState& MutableShellState() { return Sc().shell; }

// The class table is keyed by the ASCII-lowercased name, so "HHTaskBar" and "hhtaskbar" are one
// class. An existing class is left as it is, and the result tells whether it is a shell-window
// class. A new class is marked built-in and shell-window and keeps the caller's spelling.
bool RegisterShellClass(std::u16string_view name, WindowProc procedure) {
  std::u16string key(name);
  for (char16_t& c : key) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  auto& classes = St().classes;
  if (classes.count(key) != 0) return classes[key]->shellWindow;
  auto rec = std::make_unique<ClassRecord>();
  rec->procedure = procedure;
  rec->name = std::u16string(name);
  rec->builtIn = true;
  rec->shellWindow = true;
  classes[key] = std::move(rec);
  return true;
}

}  // namespace core

// Only before StartPlatform. For example, SetScreenSize(10, 5000) stores 64 x 2048.
bool SetScreenSize(int width, int height) {
  Screen& s = Sc();
  if (s.running) return false;
  s.width = std::clamp(width, 64, 2048);
  s.height = std::clamp(height, 64, 2048);
  return true;
}

bool ResizeScreen(int width, int height) {
  Screen& s = Sc();
  if (!s.running) return false;
  width = std::clamp(width, 64, 2048);
  height = std::clamp(height, 64, 2048);
  // Comparing after clamping means a request that clamps to the current size moves nothing.
  if (width == s.width && height == s.height) return true;
  const int oldWidth = s.width;
  const int oldHeight = s.height;
  s.width = width;
  s.height = height;
  // Black, not the desktop: the next composition differs everywhere.
  s.framebuffer.Resize(width, height, 0);
  s.scratch.Resize(width, height, kDesktopPixel);
  s.desktop.Resize(width, height, kDesktopPixel);
  s.bottomBar = std::clamp(s.bottomBar, 0, height / 2);

  const std::vector<HWin> tops = St().topLevels;
  for (HWin top : tops) {
    const WindowRecord* r = FindLocal(top);
    // Windows being destroyed are left where they are.
    if (r == nullptr || r->destroying) continue;
    Rect to = r->rect;
    if (top == s.taskBar) {
      to = Rect{0, 0, width, kTaskBarHeight};
    } else {
      const Rect from = r->rect;
      const int dw = width - oldWidth;
      const int dh = height - oldHeight;
      // From the left edge past the middle: grows with the screen, keeping
      // its distance from the right edge; in the right half or against the
      // right edge: moves with that edge.
      if (from.left <= 0 && from.right > oldWidth / 2) {
        to.right = from.right + dw;
      } else if (from.left >= oldWidth / 2 || from.right >= oldWidth) {
        to.left = from.left + dw;
        to.right = from.right + dw;
      }
      // The same downwards, from the top or the task bar.
      if (from.top <= kTaskBarHeight && from.bottom > oldHeight / 2) {
        to.bottom = from.bottom + dh;
      } else if (from.top >= oldHeight / 2 || from.bottom >= oldHeight) {
        to.top = from.top + dh;
        to.bottom = from.bottom + dh;
      }
      // Still on the screen: shift back in, and shrink only what cannot fit.
      const int w = std::min(to.Width(), width);
      const int h = std::min(to.Height(), height);
      to.left = std::clamp(to.left, 0, width - w);
      to.top = std::clamp(to.top, 0, height - h);
      to.right = to.left + w;
      to.bottom = to.top + h;
    }
    // An unchanged rectangle is not moved, so that window gets no size messages.
    if (to.left == r->rect.left && to.top == r->rect.top && to.right == r->rect.right &&
        to.bottom == r->rect.bottom) {
      continue;
    }
    // The client width before the move is what identifies the children that spanned it.
    const int oldClientWidth = ClientAreaOf(*r).Width();
    MoveWindow(top, to.left, to.top, to.Width(), to.Height(), true);
    // A child spanning the client area's width (a command bar) keeps spanning it.
    const WindowRecord* after = FindLocal(top);
    // The record is looked up again after MoveWindow and the window is skipped when it no longer
    // exists.
    if (after == nullptr) continue;
    const int clientWidth = ClientAreaOf(*after).Width();
    const std::vector<HWin> children = after->children;
    for (HWin child : children) {
      const WindowRecord* c = FindLocal(child);
      // Only children running from x 0 to exactly the old client width are stretched. Their top
      // and height stay as they were.
      if (c == nullptr || c->rect.left != 0 || c->rect.right != oldClientWidth) continue;
      MoveWindow(child, 0, c->rect.top, clientWidth, c->rect.Height(), true);
    }
  }
  NoteScreenChange();
  return true;
}

int ScreenWidth() { return Sc().width; }
int ScreenHeight() { return Sc().height; }

bool StartPlatform() {
  Screen& s = Sc();
  // A second call while running resets nothing.
  if (s.running) return true;
  ClearQueueForStart();
  s.framebuffer.Resize(s.width, s.height, kDesktopPixel);
  s.scratch.Resize(s.width, s.height, kDesktopPixel);
  s.desktop.Resize(s.width, s.height, kDesktopPixel);
  s.shell = ShellState{};
  // running is set before the task bar is made, so it is already true if registering the class or
  // creating the window fails.
  s.running = true;
  InstallScrollBarHooks();  // the vertical scroll bar of windows that have one

  if (!RegisterShellClass(u"HHTaskBar", TaskBarProc)) return false;
  s.taskBar = CreateWindow(kExStyleTopmost, u"HHTaskBar", u"", kStylePopup | kStyleVisible, 0, 0, s.width,
                           kTaskBarHeight, nullptr, 0, nullptr, nullptr);
  return s.taskBar != nullptr;
}

// Stops the endpoint, windows, input panel and queue in that order, then clears the task bar,
// bottom bar and shell flags. The screen size is kept, so the next StartPlatform uses it again.
void StopPlatform() {
  Screen& s = Sc();
  StopEndpoint();
  ResetWindows();
  ResetInputPanel();
  ResetQueue();
  s.taskBar = nullptr;
  s.bottomBar = 0;
  s.shell = ShellState{};
  s.running = false;
}

bool PlatformRunning() { return Sc().running; }

HWin GetTaskBar() {
  Screen& s = Sc();
  // Gives null once the task bar window is gone, even while the platform runs.
  return FindLocal(s.taskBar) != nullptr ? s.taskBar : nullptr;
}

Rect DefaultWindowArea() {
  const Screen& s = Sc();
  // The bottom never rises above the task bar. On 240 x 320 with a 40-pixel bottom bar the area is
  // 0, 26, 240, 280.
  const int bottom = std::max(kTaskBarHeight, s.height - s.bottomBar);
  return Rect{0, kTaskBarHeight, s.width, bottom};
}

void SetShellBottomBarHeight(int height) { Sc().bottomBar = std::clamp(height, 0, Sc().height / 2); }

// For the task bar, hide wins when both flags are set. For the input button and the start icon,
// show wins because it is applied second. The input button state is pushed to the panel on every
// call, and the task bar is repainted.
bool RequestFullScreen(HWin window, std::uint32_t flags) {
  if (FindLocal(window) == nullptr) return false;
  Screen& s = Sc();
  const HWin bar = GetTaskBar();
  if (bar != nullptr) {
    if ((flags & kFullScreenHideTaskBar) != 0) {
      ShowWindow(bar, kShowHide);
    } else if ((flags & kFullScreenShowTaskBar) != 0) {
      ShowWindow(bar, kShowNA);
    }
  }
  if ((flags & kFullScreenHideInputButton) != 0) s.shell.inputButtonVisible = false;
  if ((flags & kFullScreenShowInputButton) != 0) s.shell.inputButtonVisible = true;
  ShowInputButton(s.shell.inputButtonVisible);
  if ((flags & kFullScreenHideStartIcon) != 0) s.shell.startIconVisible = false;
  if ((flags & kFullScreenShowStartIcon) != 0) s.shell.startIconVisible = true;
  s.shell.lastFullScreenFlags = flags;
  if (bar != nullptr) InvalidateRect(bar, nullptr, true);
  return true;
}

ShellState GetShellState() { return Sc().shell; }

bool ShellInitDialog(HWin dialog, std::uint32_t flags) {
  constexpr std::uint32_t kKnown = kDialogInitDoneButton | kDialogInitSize | kDialogInitFullScreen |
                                   kDialogInitInputPanelDown | kDialogInitNoMenuBar | kDialogInitEmptyMenu;
  const WindowRecord* r = FindLocal(dialog);
  // Unknown flags, the task bar, dying windows and child windows are all rejected before anything
  // changes.
  if (r == nullptr || r->taskBar || r->destroying || (r->style & kStyleChild) != 0 || (flags & ~kKnown) != 0) {
    return false;
  }
  if ((flags & kDialogInitInputPanelDown) != 0) ShowInputPanel(false);
  if ((flags & kDialogInitDoneButton) != 0) {
    SetWindowExStyle(dialog, GetWindowExStyle(dialog) | kExStyleCaptionOkButton);
    RedrawNonClient(dialog);
  }
  // The top is the bottom of the task bar. The bottom is the screen's bottom with NoMenuBar.
  // Otherwise it is the default area's bottom, raised to the input panel's top when the panel is
  // shown and FullScreen is not set. The height is floored at 0.
  if ((flags & (kDialogInitSize | kDialogInitFullScreen | kDialogInitNoMenuBar)) != 0) {
    const Rect area = DefaultWindowArea();
    int bottom = area.bottom;
    if ((flags & kDialogInitNoMenuBar) != 0) {
      bottom = ScreenHeight();
    } else if ((flags & kDialogInitFullScreen) == 0 && GetInputPanelState().shown) {
      bottom = std::min(bottom, InputPanelRect().top);
    }
    // The dialog is checked again after the earlier steps, and the final result is whether it
    // still exists.
    if (!IsWindow(dialog)) return false;
    MoveWindow(dialog, 0, area.top, ScreenWidth(), std::max(0, bottom - area.top), true);
  }
  return IsWindow(dialog);
}

// Draws into scratch: the desktop, then the top-level windows from the end of the list to the
// front, so the first in the list lies on top. Each differing row widens the dirty box by its
// first and last differing pixel. The buffers are swapped and the count raised only when some
// pixel changed.
Rect ComposeScreen() {
  Screen& s = Sc();
  if (!s.running || s.framebuffer.Empty()) return Rect{};
  Surface& out = s.scratch;
  if (out.Width() != s.width || out.Height() != s.height) out.Resize(s.width, s.height, kDesktopPixel);
  std::copy(s.desktop.Pixels().begin(), s.desktop.Pixels().end(), out.Pixels().begin());
  const std::vector<HWin> tops = St().topLevels;
  const Rect all{0, 0, s.width, s.height};
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) Blit(*it, all, &out, 0);

  Rect dirty;
  bool any = false;
  for (int y = 0; y < s.height; ++y) {
    const Pixel* a = out.Row(y);
    const Pixel* b = s.framebuffer.Row(y);
    if (std::memcmp(a, b, static_cast<std::size_t>(s.width) * sizeof(Pixel)) == 0) continue;
    int left = 0;
    while (a[left] == b[left]) ++left;
    int right = s.width;
    while (a[right - 1] == b[right - 1]) --right;
    if (!any) {
      dirty = Rect{left, y, right, y + 1};
      any = true;
    } else {
      dirty.left = std::min(dirty.left, left);
      dirty.right = std::max(dirty.right, right);
      // The box grows down row by row, and unchanged rows between changed ones fall inside it.
      dirty.bottom = y + 1;
    }
  }
  if (any) {
    // The old framebuffer becomes the next call's scratch, and that call overwrites it completely.
    std::swap(s.framebuffer, s.scratch);
    s.changes++;
  }
  return dirty;
}

const Surface& ScreenSurface() { return Sc().framebuffer; }

std::uint64_t ScreenChangeCount() { return Sc().changes; }

}  // namespace pf
