#pragma once
// The desktop presenter: one SDL2 window showing the handheld's screen scaled
// by a whole factor. The mouse is the stylus, keys are virtual keys, typed
// text is characters, the wheel scrolls (sdl_input.h). It sleeps until an
// event arrives, another process talks to this one (the endpoint's
// descriptor, watched by a helper thread that wakes the window's event wait),
// or the message loop's time is up (the task bar's minute), and draws only
// when the composed screen changed or the window was exposed.
//
// Drawing: the screen is scaled into the window's own surface (no GL, no
// renderer), only the changed rectangle, and only that is pushed to the
// desktop. A driver that gives no window surface gets a renderer instead,
// said once on standard error.
//
// The window is resizable: the handheld's screen takes the window's size
// divided by the scale (at least 176 x 220), so that maximising or full
// screen (F11) gives more text, not bigger pixels. Ctrl+plus and Ctrl+minus
// change the scale, Ctrl+0 goes back to the largest that fits the desktop's
// usable area with the window's frame. Size, position and scale are kept in
// the settings file under "Software\Corvella\Desktop Window" (never among
// the program's values) when the window closes, and used at the next start.
//
// The platform's foreground follows the desktop's focus, the desktop
// clipboard is the platform's clipboard, and a SetForegroundWindow of the
// program (a second copy's start) restores and raises the window.
//
// This folder is the only code that includes SDL; the header keeps it out.

#include <memory>
#include <string>

#include "platform/message.h"

struct SDL_KeyboardEvent;

namespace pf {

struct SdlPresenterOptions {
  // Window pixels per screen pixel, 1 .. 16; 0: the largest that fits the
  // desktop's usable area.
  int scale = 0;
  // The screen's size was asked for (--screen): the remembered window size
  // does not replace it.
  bool screenGiven = false;
  // Use and keep the window's placement in the settings file.
  bool remember = true;
};

class SdlPresenter {
 public:
  SdlPresenter();
  ~SdlPresenter();
  SdlPresenter(const SdlPresenter&) = delete;
  SdlPresenter& operator=(const SdlPresenter&) = delete;

  // Starts SDL's video and makes the window "Corvella" for the running
  // platform's screen, with the icon resource 101 as its icon when there is
  // one, and installs the idle handler and the hooks. The window shows once
  // the program first goes idle. False (and `error` says why) when there is
  // no display, only a video driver that shows nothing, or the window cannot
  // be made; nothing is left open then. Call after StartPlatform.
  bool Start(const SdlPresenterOptions& options, std::string* error);
  // Keeps the window's placement (when it was shown), uninstalls the idle
  // handler and the hooks, closes the window and stops SDL. Safe to call
  // more than once.
  void Stop();
  int Scale() const;

  // What the idle handler does once: present, wait, feed the input.
  void OnIdle(const IdleRequest& request);

 private:
  bool TakeSurface();
  void Present();
  void FollowWindowSize();
  void SetScale(int scale);
  bool WindowKey(const SDL_KeyboardEvent& key);
  void BringForward();

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace pf
