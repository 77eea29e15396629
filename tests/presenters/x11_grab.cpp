// Xlib screenshots: the root window, or one top-level window found by title.
#include "tests/presenters/x11_grab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

#include <cstring>

namespace presenter_test {

namespace {

// Fills `out` only after every check has passed, so on a false return it keeps whatever it held
// before. Pixels are stored row by row at index y * width + x. For example, (3, 2) in a 640-wide
// image lands at 1283.
bool GrabDrawable(Display* display, Window window, XGrab* out) {
  XWindowAttributes attributes{};
  // Sync first so that requests this connection sent earlier, such as a resize or an unmap, are
  // processed before the map state is read.
  XSync(display, False);
  // XGetImage on a window that is not viewable raises BadMatch, so unmapped windows are refused
  // here rather than grabbed.
  if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable) {
    return false;
  }
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), XAllPlanes(), ZPixmap);
  if (image == nullptr) return false;
  out->width = attributes.width;
  out->height = attributes.height;
  // The product is taken in size_t so a large screen can't overflow int. A 1920×1080 screen gives
  // 2073600 entries.
  out->pixels.assign(static_cast<std::size_t>(out->width) * static_cast<std::size_t>(out->height), 0);
  for (int y = 0; y < out->height; ++y) {
    for (int x = 0; x < out->width; ++x) {
      // The mask drops the top byte that a 32-bit visual may fill. For example, 0xFF336699 is
      // stored as 0x336699, the 0x00RRGGBB form that XGrab documents.
      out->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(out->width) + static_cast<std::size_t>(x)] =
          static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
    }
  }
  // The pixels have already been copied into `out`, so the image and its data can be freed.
  XDestroyImage(image);
  return true;
}

// Windows come and go while we look (the program's start-up makes and drops
// some): a request on one that is gone must fail, not end the test process
// as Xlib's default handler would.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

XConnection::XConnection(const std::string& display) {
  // XSetErrorHandler is process-wide. It is installed before the display is opened so that it
  // covers every later request on any connection.
  XSetErrorHandler(IgnoreError);
  // XOpenDisplay yields null on failure. Every method checks display_ first and reports false or 0
  // instead of touching it.
  display_ = XOpenDisplay(display.c_str());
}

XConnection::~XConnection() {
  if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
}

bool XConnection::GrabRoot(XGrab* out) {
  if (display_ == nullptr) return false;
  Display* display = static_cast<Display*>(display_);
  // The root window goes through the same path as a titled window, including the viewable check.
  return GrabDrawable(display, XDefaultRootWindow(display), out);
}

namespace {

// The viewable (or, with `all`, every) top-level windows titled `title`.
std::vector<Window> WindowsTitled(Display* display, const std::string& title, bool all = false) {
  std::vector<Window> found;
  Window rootOut = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  XSync(display, False);
  // XQueryTree lists only the root's direct children, so a titled window nested deeper is not
  // found. If the query fails, the empty list is returned.
  if (XQueryTree(display, XDefaultRootWindow(display), &rootOut, &parent, &children, &count) == 0) {
    return found;
  }
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    // A window can vanish between XQueryTree and this call. Its attribute request then fails and
    // the window is skipped, since IgnoreError keeps the error from ending the process.
    if (XGetWindowAttributes(display, children[i], &attributes) == 0 ||
        (!all && attributes.map_state != IsViewable)) {
      continue;
    }
    char* name = nullptr;
    // XFetchName reads WM_NAME. Windows without one are skipped. The match is exact and
    // case-sensitive, and each fetched name is freed with XFree.
    if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
      if (title == name) found.push_back(children[i]);
      XFree(name);
    }
  }
  // The children list belongs to Xlib and must be released with XFree.
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

bool XConnection::GrabWindowTitled(const std::string& title, XGrab* out) {
  if (display_ == nullptr) return false;
  Display* display = static_cast<Display*>(display_);
  // XQueryTree returns children in stacking order, bottom first. When several windows share a
  // title, this and the other titled methods act on the lowest one.
  const std::vector<Window> windows = WindowsTitled(display, title);
  return !windows.empty() && GrabDrawable(display, windows.front(), out);
}

int XConnection::CountWindowsTitled(const std::string& title) {
  if (display_ == nullptr) return 0;
  // Only viewable windows are counted, so a window hidden by HideWindowTitled no longer counts.
  return static_cast<int>(WindowsTitled(static_cast<Display*>(display_), title).size());
}

bool XConnection::CloseWindowTitled(const std::string& title) {
  if (display_ == nullptr) return false;
  Display* display = static_cast<Display*>(display_);
  const std::vector<Window> windows = WindowsTitled(display, title);
  if (windows.empty()) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = windows.front();
  // ICCCM's close request is a 32-bit-format WM_PROTOCOLS client message carrying the
  // WM_DELETE_WINDOW atom. With False, XInternAtom creates an atom that does not yet exist.
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With NoEventMask the event goes to the window's creator. XFlush only sends it, so true means
  // the request was sent, not that the window has closed.
  XSendEvent(display, windows.front(), False, NoEventMask, &event);
  XFlush(display);
  return true;
}

bool XConnection::ResizeWindowTitled(const std::string& title, int width, int height) {
  if (display_ == nullptr) return false;
  Display* display = static_cast<Display*>(display_);
  const std::vector<Window> windows = WindowsTitled(display, title);
  if (windows.empty()) return false;
  // The window moves to (0, 0) and is sized to the given inside dimensions. XSync returns only
  // after the server has handled the request.
  XMoveResizeWindow(display, windows.front(), 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(display, False);
  return true;
}

bool XConnection::HideWindowTitled(const std::string& title) {
  if (display_ == nullptr) return false;
  Display* display = static_cast<Display*>(display_);
  const std::vector<Window> windows = WindowsTitled(display, title);
  if (windows.empty()) return false;
  // Once unmapped, the window is no longer viewable, so the other titled lookups stop finding it.
  // SizeOfWindowTitled can still find it.
  XUnmapWindow(display, windows.front());
  XSync(display, False);
  return true;
}

bool XConnection::FocusWindowTitled(const std::string& title) {
  if (display_ == nullptr) return false;
  Display* display = static_cast<Display*>(display_);
  const std::vector<Window> windows = WindowsTitled(display, title);
  if (windows.empty()) return false;
  // With RevertToParent, if this window later stops being viewable, the focus passes to its
  // parent.
  XSetInputFocus(display, windows.front(), RevertToParent, CurrentTime);
  XSync(display, False);
  return true;
}

namespace {

// XSendEvent marks these events as sent, so a client can tell them apart from real input. A button
// event is aimed at the window's centre; an 800×600 window gets (400, 300).
void SendInput(Display* display, Window window, int type, unsigned code, unsigned state, bool key) {
  XEvent event{};
  Window root = XDefaultRootWindow(display);
  if (key) {
    event.xkey.type = type;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = root;
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = code;
    event.xkey.state = state;
    XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
  } else {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    event.xbutton.type = type;
    event.xbutton.display = display;
    event.xbutton.window = window;
    event.xbutton.root = root;
    event.xbutton.time = CurrentTime;
    event.xbutton.same_screen = True;
    event.xbutton.button = code;
    event.xbutton.state = state;
    event.xbutton.x = attributes.width / 2;
    event.xbutton.y = attributes.height / 2;
    XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
  }
}

}  // namespace

bool XConnection::SendKeyToWindowTitled(const std::string& title, const std::string& keysym, bool control) {
  if (display_ == nullptr) return false;
  Display* display = static_cast<Display*>(display_);
  const std::vector<Window> windows = WindowsTitled(display, title);
  const KeySym sym = XStringToKeysym(keysym.c_str());
  if (windows.empty() || sym == NoSymbol) return false;
  // The key is resolved through the current keyboard map, so the name must be bound to some key
  // there.
  const unsigned code = XKeysymToKeycode(display, sym);
  const unsigned ctrl = XKeysymToKeycode(display, XK_Control_L);
  const Window w = windows.front();
  // The order is Ctrl down, key down, key up, Ctrl up. The state field holds the modifiers already
  // held at each event, so the Ctrl press carries 0 and the later events carry ControlMask.
  if (control) SendInput(display, w, KeyPress, ctrl, 0, true);
  SendInput(display, w, KeyPress, code, control ? ControlMask : 0, true);
  SendInput(display, w, KeyRelease, code, control ? ControlMask : 0, true);
  if (control) SendInput(display, w, KeyRelease, ctrl, ControlMask, true);
  XSync(display, False);
  return true;
}

bool XConnection::SendWheelToWindowTitled(const std::string& title, bool up) {
  if (display_ == nullptr) return false;
  Display* display = static_cast<Display*>(display_);
  const std::vector<Window> windows = WindowsTitled(display, title);
  if (windows.empty()) return false;
  // By X convention, Button4 is a wheel notch away from the user and Button5 is one towards.
  const unsigned button = up ? Button4 : Button5;
  SendInput(display, windows.front(), ButtonPress, button, 0, false);
  SendInput(display, windows.front(), ButtonRelease, button, 0, false);
  XSync(display, False);
  return true;
}

bool XConnection::SizeOfWindowTitled(const std::string& title, int* width, int* height) {
  if (display_ == nullptr) return false;
  Display* display = static_cast<Display*>(display_);
  // Passing true also finds unmapped windows, so the size of a hidden window can still be read.
  const std::vector<Window> windows = WindowsTitled(display, title, true);
  XWindowAttributes attributes{};
  if (windows.empty() || XGetWindowAttributes(display, windows.front(), &attributes) == 0) return false;
  *width = attributes.width;
  *height = attributes.height;
  return true;
}

bool XConnection::HasXTest() {
  if (display_ == nullptr) return false;
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  // A non-zero result means the extension is present. The event, error and version numbers are
  // discarded.
  return XTestQueryExtension(static_cast<Display*>(display_), &event, &error, &major, &minor) != 0;
}

bool XConnection::ClickInWindowTitled(const std::string& title, int x, int y) {
  if (display_ == nullptr) return false;
  Display* display = static_cast<Display*>(display_);
  const std::vector<Window> windows = WindowsTitled(display, title);
  if (windows.empty()) return false;
  const Window root = XDefaultRootWindow(display);
  int rootX = 0;
  int rootY = 0;
  Window child = 0;
  // Converts window-relative coordinates to root coordinates. For a window whose inside starts at
  // (100, 50), the point (10, 20) becomes (110, 70). The call returns 0 when the two windows are
  // on different screens.
  if (XTranslateCoordinates(display, windows.front(), root, x, y, &rootX, &rootY, &child) == 0) return false;
  // A screen of -1 means the current screen. Syncing after each step makes the server place the
  // pointer before the press, so the click goes to the window now under it.
  XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
  XSync(display, False);
  XTestFakeButtonEvent(display, Button1, True, CurrentTime);
  XSync(display, False);
  XTestFakeButtonEvent(display, Button1, False, CurrentTime);
  XSync(display, False);
  // Away from the window: nothing stays under the pointer.
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, root, &attributes);
  // Parks the pointer on the root's last pixel; a 1024×768 root gives (1023, 767).
  XTestFakeMotionEvent(display, -1, attributes.width - 1, attributes.height - 1, CurrentTime);
  XSync(display, False);
  return true;
}

bool XConnection::PressKeys(const std::vector<std::string>& keysyms) {
  if (display_ == nullptr) return false;
  Display* display = static_cast<Display*>(display_);
  std::vector<unsigned> codes;
  for (const std::string& name : keysyms) {
    const KeySym sym = XStringToKeysym(name.c_str());
    // All names are resolved before any key goes down, so an unknown name or an unmapped keysym
    // (code 0) returns false without leaving a key held.
    const unsigned code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    if (code == 0) return false;
    codes.push_back(code);
  }
  for (unsigned code : codes) {
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XSync(display, False);
  }
  // Keys are released in reverse order. For {"Control_L", "c"}, Ctrl goes down, then c goes down,
  // then c comes up, then Ctrl comes up.
  for (auto it = codes.rbegin(); it != codes.rend(); ++it) {
    XTestFakeKeyEvent(display, *it, False, CurrentTime);
    XSync(display, False);
  }
  return true;
}

bool XConnection::TypeText(const std::u32string& text) {
  if (display_ == nullptr) return false;
  Display* display = static_cast<Display*>(display_);
  int minCode = 0;
  int maxCode = 0;
  XDisplayKeycodes(display, &minCode, &maxCode);
  int perCode = 0;
  // The map is flat: perCode keysyms per keycode, starting at minCode. With minCode 8 and perCode
  // 7, column 2 of code 10 sits at index 16.
  KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
  if (map == nullptr) return false;
  // Free keys, from the top of the map down (the low codes are the keys
  // of a standard keyboard).
  std::vector<int> spare;
  // A code is free only when all of its columns are NoSymbol. The scan stops once there is one
  // free key per character.
  for (int code = maxCode; code >= minCode && spare.size() < text.size(); --code) {
    bool free = true;
    for (int i = 0; i < perCode; ++i) free = free && map[(code - minCode) * perCode + i] == NoSymbol;
    if (free) spare.push_back(code);
  }
  XFree(map);
  // Each character needs a key of its own, so 5 characters need 5 free codes. Empty text needs
  // none and returns true after the sync and the wait.
  if (spare.size() < text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Latin-1 keysyms are their code points; the rest are 0x01000000 + it.
    KeySym sym = text[i] < 0x100 ? static_cast<KeySym>(text[i]) : static_cast<KeySym>(0x01000000 + text[i]);
    // The same keysym is placed in both the unshifted and the shifted column, so either Shift
    // state yields the character.
    KeySym both[2] = {sym, sym};
    XChangeKeyboardMapping(display, spare[i], 2, both, 1);
  }
  XSync(display, False);
  // The window's client hears of the new map before the keys come.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Each key is pressed and released before the next, in text order, with a sync after each
    // pair.
    XTestFakeKeyEvent(display, static_cast<unsigned>(spare[i]), True, CurrentTime);
    XTestFakeKeyEvent(display, static_cast<unsigned>(spare[i]), False, CurrentTime);
    XSync(display, False);
  }
  return true;
}

}  // namespace presenter_test
