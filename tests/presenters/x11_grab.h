#pragma once
// Screenshots of an X display for the desktop presenter's smoke test. Kept
// apart from the tests because Xlib's macros (None, Bool, Status) clash with
// GoogleTest's names.

#include <cstdint>
#include <string>
#include <vector>

namespace presenter_test {

struct XGrab {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows top to bottom
  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

class XConnection {
 public:
  // Connects to `display` (e.g. ":5"); Connected() tells whether it worked.
  explicit XConnection(const std::string& display);
  ~XConnection();
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  bool Connected() const { return display_ != nullptr; }
  // The contents of the whole screen.
  bool GrabRoot(XGrab* out);
  // The contents of the viewable top-level window titled `title`; false when
  // there is none.
  bool GrabWindowTitled(const std::string& title, XGrab* out);
  // How many viewable top-level windows are titled `title`.
  int CountWindowsTitled(const std::string& title);
  // Asks the window titled `title` to close, as a window manager's close
  // button does (WM_DELETE_WINDOW). False when there is no such window.
  bool CloseWindowTitled(const std::string& title);
  // Moves the window titled `title` to the top left corner and resizes it
  // (its inside), as a window manager would. False when there is no such
  // window.
  bool ResizeWindowTitled(const std::string& title, int width, int height);
  // Takes the window titled `title` off the screen (unmaps it), as
  // minimising does. False when there is no such window.
  bool HideWindowTitled(const std::string& title);
  // Gives the window titled `title` the keyboard focus, as clicking on it
  // would. False when there is no such window.
  bool FocusWindowTitled(const std::string& title);
  // Sends the window titled `title` a key press and release of the key
  // named `keysym` (an X keysym name such as "q" or "Next"), with the left
  // Ctrl key pressed around it when `control`.
  bool SendKeyToWindowTitled(const std::string& title, const std::string& keysym, bool control);
  // Sends the window titled `title` one notch of the wheel at its centre,
  // away from the user (`up`) or towards.
  bool SendWheelToWindowTitled(const std::string& title, bool up);
  // The size of the top-level window titled `title` whether it is shown or
  // not; false when there is none.
  bool SizeOfWindowTitled(const std::string& title, int* width, int* height);

  // Real input through the X server's test extension (XTest), as a user's
  // mouse and keyboard give it: the server sends the events to the window
  // under the pointer or with the focus, and to nobody else.
  // Whether the server has the extension.
  bool HasXTest();
  // A click of the left button at (x, y) inside the window titled `title`;
  // the pointer then leaves the window. False when there is no such window.
  bool ClickInWindowTitled(const std::string& title, int x, int y);
  // Presses the keys named by `keysyms` (X keysym names such as
  // "Control_L", "Right") in order and releases them in reverse, sent to
  // the window with the focus. False when a name is not a key of the map.
  bool PressKeys(const std::vector<std::string>& keysyms);
  // Types `text` (code points) as a keyboard layout that has them would:
  // each character is put on a key the map leaves free, which is then
  // pressed. Such keys stand for no key of a standard keyboard, so what
  // arrives is the text alone. False when the map has too few free keys.
  bool TypeText(const std::u32string& text);

 private:
  void* display_ = nullptr;  // Display*
};

}  // namespace presenter_test
