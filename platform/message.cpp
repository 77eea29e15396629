// The GUI thread's message queue, the default window procedure, modal loops,
// the presenter's idle hook and input injection.
//
// Input from presenters is queued raw (screen coordinates, a key) and turned
// into window messages only when it reaches the front of the queue: hit
// testing, activation by a tap and capture then happen on the GUI thread in
// queue order, never inside the presenter's idle call.
#include "platform/message.h"

#include <poll.h>

#include <algorithm>
#include <bitset>
#include <chrono>
#include <cerrno>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "platform/endpoint.h"
#include "platform/gdi.h"
#include "platform/resource.h"
#include "platform/system.h"
#include "platform/utf.h"
#include "platform/window.h"
#include "platform/window_internal.h"

namespace pf {
namespace {

using namespace core;

enum class Raw { None, StylusDown, StylusMove, StylusUp, KeyDown, KeyUp, Char, Close, Wheel, PointerLeft, ModifiersReleased };

struct Item {
  Msg msg;
  Raw raw = Raw::None;
  Point point;
};

constexpr std::size_t kQueueLimit = 100000;

struct Timer {
  HWin window = nullptr;
  WParam id = 0;
  unsigned interval = 1;
  TimerProc proc = nullptr;
  std::chrono::steady_clock::time_point due;
};

struct Queue {
  std::deque<Item> items;
  bool quitPending = false;
  int quitCode = 0;
  int lastQuitCode = 0;
  std::bitset<256> keysDown;  // virtual keys down, as their messages left the queue
  int modalDepth = 0;
  bool outsideClose = false;  // a close from outside waits for loops to end
  // Alt went down and nothing else happened since (no key, no touch); kept
  // from Alt's release for the default procedure.
  bool altAlone = false;
  bool altReleasedAlone = false;
  // The window the pointer last moved over without the stylus down.
  HWin hover = nullptr;
  std::vector<Timer> timers;
  // Shared so that a handler replaced while it runs stays alive until it
  // returns, and keeps its state between calls.
  std::shared_ptr<IdleHandler> idle;
};

Queue& Q() {
  static Queue q;
  return q;
}

// Hit testing -----------------------------------------------------------------

HWin HitDeep(HWin w, Point p);

HWin HitChildren(HWin parent, Point p) {
  const WindowRecord* r = FindLocal(parent);
  if (r == nullptr) return nullptr;
  const std::vector<HWin> children = r->children;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    const WindowRecord* c = FindLocal(*it);
    if (c == nullptr || (c->style & kStyleVisible) == 0) continue;
    if (!ScreenRectOf(*c).Contains(p)) continue;
    if (HWin hit = HitDeep(*it, p)) return hit;
  }
  return nullptr;
}

HWin HitDeep(HWin w, Point p) {
  const WindowRecord* r = FindLocal(w);
  if (r == nullptr) return nullptr;
  const Point o = ClientOriginOnScreen(*r);
  const Rect client = ClientAreaOf(*r);
  const Rect clientOnScreen{o.x, o.y, o.x + client.Width(), o.y + client.Height()};
  if (clientOnScreen.Contains(p)) {
    if (HWin hit = HitChildren(w, p)) return hit;
  }
  if (SendMessage(w, kMsgNcHitTest, 0, PackPoint(p.x, p.y)) == kHitTransparent) return nullptr;
  return FindLocal(w) != nullptr ? w : nullptr;
}

HWin HitTest(Point p) {
  const std::vector<HWin> tops = St().topLevels;
  for (HWin top : tops) {
    const WindowRecord* r = FindLocal(top);
    if (r == nullptr || (r->style & kStyleVisible) == 0) continue;
    if (!ScreenRectOf(*r).Contains(p)) continue;
    if (HWin hit = HitDeep(top, p)) return hit;
    return nullptr;  // a transparent top-level window swallows the tap
  }
  return nullptr;
}

bool InClient(HWin w, Point p) {
  const WindowRecord* r = FindLocal(w);
  if (r == nullptr) return false;
  const Point o = ClientOriginOnScreen(*r);
  const Rect c = ClientAreaOf(*r);
  return Rect{o.x, o.y, o.x + c.Width(), o.y + c.Height()}.Contains(p);
}

// The message for stylus input at screen point p to window w.
Msg StylusMessage(HWin w, Raw raw, Point p, bool nonClient) {
  const WindowRecord* r = FindLocal(w);
  Msg m;
  m.window = w;
  if (!nonClient) {
    const Point o = ClientOriginOnScreen(*r);
    m.message = raw == Raw::StylusDown ? kMsgLButtonDown : raw == Raw::StylusUp ? kMsgLButtonUp : kMsgMouseMove;
    m.wParam = raw == Raw::StylusUp ? 0 : 1;
    m.lParam = PackPoint(p.x - o.x, p.y - o.y);
  } else {
    const Rect s = ScreenRectOf(*r);
    m.message =
        raw == Raw::StylusDown ? kMsgNcLButtonDown : raw == Raw::StylusUp ? kMsgNcLButtonUp : kMsgNcMouseMove;
    m.wParam = 0;
    m.lParam = PackPoint(p.x - s.left, p.y - s.top);
  }
  return m;
}

// Where the platform's close goes: the top-level owner of the active window
// (else of the topmost visible window that is not the task bar).
HWin CloseTarget() {
  const State& s = St();
  HWin w = s.active;
  if (FindLocal(w) == nullptr) {
    w = nullptr;
    for (HWin top : s.topLevels) {
      const WindowRecord* r = FindLocal(top);
      if (r != nullptr && !r->taskBar && (r->style & kStyleVisible) != 0) {
        w = top;
        break;
      }
    }
  }
  for (int guard = 0; guard < 1000; ++guard) {
    const WindowRecord* r = FindLocal(w);
    if (r == nullptr || r->owner == nullptr || FindLocal(r->owner) == nullptr) break;
    w = r->owner;
  }
  return w;
}

// Turns raw input into a window message; false when it goes nowhere.
bool Cook(Item& item) {
  State& s = St();
  Queue& q = Q();
  switch (item.raw) {
    case Raw::None:
      return true;
    case Raw::StylusDown: {
      q.altAlone = false;
      HWin target = s.capture != nullptr ? s.capture : HitTest(item.point);
      if (target == nullptr || !EnabledChain(target)) return false;
      const HWin top = TopLevelOf(target);
      const WindowRecord* t = FindLocal(top);
      if (t != nullptr && !t->taskBar && s.active != top) Activate(top, true);
      if (FindLocal(target) == nullptr || !EnabledChain(target)) return false;
      const bool nonClient = s.capture == target ? s.captureNonClient : !InClient(target, item.point);
      item.msg = StylusMessage(target, item.raw, item.point, nonClient);
      s.capture = target;
      s.captureNonClient = nonClient;
      break;
    }
    case Raw::StylusMove:
    case Raw::StylusUp: {
      HWin target = s.capture;
      bool nonClient = s.captureNonClient;
      if (target == nullptr) {
        target = HitTest(item.point);
        if (item.raw == Raw::StylusMove && target != q.hover) {
          // The pointer went from one window to another: the one it left
          // hears so (a bar hides its tooltip).
          const HWin left = q.hover;
          q.hover = target;
          if (left != nullptr && FindLocal(left) != nullptr) SendMessage(left, kMsgMouseLeave, 0, 0);
        }
        if (target == nullptr || FindLocal(target) == nullptr || !EnabledChain(target)) return false;
        nonClient = !InClient(target, item.point);
      }
      if (FindLocal(target) == nullptr) return false;
      item.msg = StylusMessage(target, item.raw, item.point, nonClient);
      if (item.raw == Raw::StylusUp && s.capture != nullptr) ReleaseCapture();
      break;
    }
    case Raw::KeyDown:
    case Raw::KeyUp:
    case Raw::Char: {
      const HWin target = s.focus != nullptr ? s.focus : s.active;
      const auto key = static_cast<std::uint32_t>(item.msg.wParam);
      bool system = false;  // F10, Alt, and any key while Alt is down
      if (item.raw != Raw::Char) {
        const bool down = item.raw == Raw::KeyDown;
        system = key == kVkF10 || key == kVkMenu || q.keysDown.test(kVkMenu);
        if (key == kVkMenu) {
          if (down && !q.keysDown.test(kVkMenu)) q.altAlone = true;
          if (!down) q.altReleasedAlone = q.altAlone;
          if (!down) q.altAlone = false;
        } else if (down) {
          q.altAlone = false;
        }
        if (key < q.keysDown.size()) q.keysDown.set(key, down);
      }
      if (target == nullptr || !EnabledChain(target)) return false;
      if (item.raw == Raw::KeyDown && item.msg.wParam == kVkF1) {
        // The help key asks the foreground window for help instead.
        item.msg = Msg{s.active != nullptr ? s.active : target, kMsgHelp, 0, 0};
        break;
      }
      item.msg.window = target;
      item.msg.message = item.raw == Raw::KeyDown ? (system ? kMsgSysKeyDown : kMsgKeyDown)
                         : item.raw == Raw::KeyUp ? (system ? kMsgSysKeyUp : kMsgKeyUp)
                                                  : kMsgChar;
      item.msg.lParam = item.raw == Raw::KeyUp ? static_cast<LParam>(0xC0000001u) : 1;
      break;
    }
    case Raw::Close: {
      if (q.modalDepth > 0) {
        // Every nested loop ends first; this thread message wakes the
        // innermost one, which sees the flag.
        q.outsideClose = true;
        item.msg = Msg{nullptr, kMsgNull, 0, 0};
        break;
      }
      const HWin target = CloseTarget();
      if (target == nullptr) return false;
      item.msg = Msg{target, kMsgClose, 0, 0};
      break;
    }
    case Raw::Wheel: {
      const HWin target = s.focus != nullptr ? s.focus : s.active;
      if (target == nullptr || !EnabledChain(target)) return false;
      const auto distance = static_cast<std::uint32_t>(static_cast<std::uint16_t>(item.msg.wParam));
      item.msg = Msg{target, kMsgMouseWheel, static_cast<WParam>(distance << 16),
                     PackPoint(item.point.x, item.point.y)};
      break;
    }
    case Raw::PointerLeft: {
      const HWin left = q.hover;
      q.hover = nullptr;
      if (left == nullptr || FindLocal(left) == nullptr) return false;
      item.msg = Msg{left, kMsgMouseLeave, 0, 0};
      break;
    }
    case Raw::ModifiersReleased:
      q.keysDown.reset(kVkShift);
      q.keysDown.reset(kVkControl);
      q.keysDown.reset(kVkMenu);
      q.altAlone = false;
      return false;
  }
  item.raw = Raw::None;
  return true;
}

HWin FindPaintWindowIn(HWin w) {
  const WindowRecord* r = FindLocal(w);
  if (r == nullptr || (r->style & kStyleVisible) == 0) return nullptr;
  if (!r->update.Empty()) return w;
  for (HWin c : r->children) {
    if (HWin found = FindPaintWindowIn(c)) return found;
  }
  return nullptr;
}

HWin FindPaintWindow() {
  for (HWin top : St().topLevels) {
    if (HWin found = FindPaintWindowIn(top)) return found;
  }
  return nullptr;
}

// The next message in order; with `remove` it is taken off the queue.
bool Next(Msg* msg, bool remove) {
  Queue& q = Q();
  while (!q.items.empty()) {
    // Taken off before cooking: cooking may run window procedures, which may
    // look at the queue again.
    Item item = q.items.front();
    q.items.pop_front();
    if (!Cook(item)) continue;
    if (item.msg.window != nullptr && FindLocal(item.msg.window) == nullptr) continue;  // died meanwhile
    *msg = item.msg;
    if (!remove) q.items.push_front(item);
    return true;
  }
  if (q.quitPending) {
    *msg = Msg{nullptr, kMsgQuit, static_cast<WParam>(q.quitCode), 0};
    if (remove) {
      q.quitPending = false;
      q.lastQuitCode = q.quitCode;
    }
    return true;
  }
  if (HWin w = FindPaintWindow()) {
    *msg = Msg{w, kMsgPaint, 0, 0};
    return true;
  }
  // A due timer; those of windows gone are dropped on the way.
  const auto now = std::chrono::steady_clock::now();
  std::erase_if(q.timers, [](const Timer& t) { return FindLocal(t.window) == nullptr; });
  for (Timer& t : q.timers) {
    if (t.due > now) continue;
    *msg = Msg{t.window, kMsgTimer, t.id, reinterpret_cast<LParam>(t.proc)};
    if (remove) t.due = now + std::chrono::milliseconds(t.interval);
    return true;
  }
  return false;
}

// Milliseconds until the next timer is due (0: one is), or `limit`.
int UntilNextTimer(int limit) {
  const auto now = std::chrono::steady_clock::now();
  long long best = limit;
  for (const Timer& t : Q().timers) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t.due - now).count() + 1;
    best = std::min(best, std::max(0LL, static_cast<long long>(left)));
  }
  return static_cast<int>(best);
}

// The task bar shows the time to the minute: when the minute has turned since
// it was drawn, it is drawn again (true). Otherwise false.
bool ClockTurned() {
  static std::time_t shownMinute = -1;
  const std::time_t minute = std::time(nullptr) / 60;
  if (minute == shownMinute) return false;
  shownMinute = minute;
  InvalidateTaskBar();
  return true;
}

// Milliseconds until the clock's next minute, so that an idle program sleeps
// until then at the most (and not a moment longer than a minute).
int UntilNextMinute() {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return 60000;
  const long ms = (59 - now.tv_sec % 60) * 1000 + (999 - now.tv_nsec / 1000000) + 1;
  return static_cast<int>(std::clamp(ms, 1L, 60000L));
}

// Waits for something to happen; false when nothing ever can.
bool Idle() {
  Queue& q = Q();
  // Requests served may have posted or painted something: look again first.
  if (ServeEndpoint() > 0) return true;
  if (q.idle) {
    if (ClockTurned()) return true;  // paint the task bar first
    const std::shared_ptr<IdleHandler> handler = q.idle;
    (*handler)(IdleRequest{EndpointFd(), UntilNextTimer(UntilNextMinute())});
    ServeEndpoint();
    return true;
  }
  const int fd = EndpointFd();
  if (fd < 0 && q.timers.empty()) return false;
  pollfd p{fd, POLLIN, 0};
  const int n = poll(&p, 1, q.timers.empty() ? -1 : UntilNextTimer(60000));
  if (n < 0 && errno != EINTR) return false;
  ServeEndpoint();
  return true;
}

void PushRaw(Raw raw, Point p, WParam wParam) {
  Queue& q = Q();
  if (q.items.size() >= kQueueLimit) return;
  Item item;
  item.raw = raw;
  item.point = p;
  item.msg.wParam = wParam;
  q.items.push_back(item);
}

char16_t TypedCharacter(std::uint32_t vk, bool shift) {
  if (vk >= kVkA && vk <= kVkZ) {
    return static_cast<char16_t>(shift ? vk : vk - kVkA + u'a');
  }
  if (vk >= kVk0 && vk <= kVk9) return static_cast<char16_t>(vk);
  switch (vk) {
    case kVkSpace:
      return u' ';
    case kVkReturn:
      return u'\r';
    case kVkBack:
      return u'\b';
    case kVkTab:
      return u'\t';
    case kVkEscape:
      return u'\x1B';
    default:
      return 0;
  }
}

}  // namespace

namespace core {

void ClearQueueForStart() {
  // Nothing posted while no platform ran (a quit from a late shut-down, a
  // thread message) may reach the program that starts now. The idle hook stays:
  // it may be set before the start.
  std::shared_ptr<IdleHandler> idle = Q().idle;
  ResetQueue();
  Q().idle = std::move(idle);
}

void ResetQueue() {
  Queue& q = Q();
  q.items.clear();
  q.quitPending = false;
  q.quitCode = 0;
  q.lastQuitCode = 0;
  q.keysDown.reset();
  q.modalDepth = 0;
  q.outsideClose = false;
  q.altAlone = false;
  q.altReleasedAlone = false;
  q.hover = nullptr;
  q.timers.clear();
  q.idle = nullptr;
}

}  // namespace core

bool PostMessage(HWin window, std::uint32_t message, WParam wParam, LParam lParam) {
  if (window != nullptr && FindLocal(window) == nullptr) return false;
  Queue& q = Q();
  if (q.items.size() >= kQueueLimit) return false;
  Item item;
  item.msg = Msg{window, message, wParam, lParam};
  q.items.push_back(item);
  return true;
}

LResult SendMessage(HWin window, std::uint32_t message, WParam wParam, LParam lParam) {
  const WindowRecord* r = Find(window);
  if (r == nullptr) return 0;
  if (r->remote) {
    LResult result = 0;
    RemoteSendMessage(window, message, wParam, lParam, &result);
    return result;
  }
  const WindowProc proc = r->procedure;
  if (proc == nullptr) return 0;
  return proc(window, message, wParam, lParam);
}

int GetMessage(Msg* msg) {
  if (msg == nullptr) return -1;
  for (;;) {
    if (Next(msg, true)) return msg->message == kMsgQuit ? 0 : 1;
    if (!Idle()) return -1;
  }
}

bool PeekMessage(Msg* msg, bool remove) {
  if (msg == nullptr) return false;
  ServeEndpoint();
  return Next(msg, remove);
}

bool TranslateMessage(const Msg& msg) {
  if (msg.message != kMsgKeyDown) return false;
  const Queue& q = Q();
  // A key held with Control or Alt is a shortcut, not typing.
  if (q.keysDown.test(kVkControl) || q.keysDown.test(kVkMenu)) return false;
  const char16_t c = TypedCharacter(static_cast<std::uint32_t>(msg.wParam), q.keysDown.test(kVkShift));
  if (c == 0 || FindLocal(msg.window) == nullptr) return false;
  // The character comes before any input that arrived after its key (taps
  // on the input panel, typing faster than the loop runs), as on the handheld.
  Queue& queue = Q();
  if (queue.items.size() >= kQueueLimit) return false;
  Item item;
  item.msg = Msg{msg.window, kMsgChar, c, 1};
  const auto firstInput =
      std::find_if(queue.items.begin(), queue.items.end(), [](const Item& i) { return i.raw != Raw::None; });
  queue.items.insert(firstInput, item);
  return true;
}

bool IsKeyDown(std::uint32_t virtualKey) {
  const Queue& q = Q();
  return virtualKey < q.keysDown.size() && q.keysDown.test(virtualKey);
}

LResult DispatchMessage(const Msg& msg) {
  const WindowRecord* r = FindLocal(msg.window);
  if (r == nullptr) return 0;
  if (msg.message == kMsgTimer && msg.lParam != 0) {
    // Only a timer of ours carries its procedure: check it is one.
    for (const Timer& t : Q().timers) {
      if (t.window == msg.window && t.id == msg.wParam && reinterpret_cast<LParam>(t.proc) == msg.lParam) {
        const TimerProc proc = t.proc;
        proc(msg.window, kMsgTimer, msg.wParam, 0);
        return 0;
      }
    }
    return 0;
  }
  if (msg.message != kMsgPaint) return SendMessage(msg.window, msg.message, msg.wParam, msg.lParam);
  const std::uint64_t touches = r->updateTouches;
  const LResult result = SendMessage(msg.window, msg.message, msg.wParam, msg.lParam);
  if (WindowRecord* after = FindLocal(msg.window); after != nullptr && after->updateTouches == touches) {
    ValidateRect(msg.window, nullptr);
  }
  NoteScreenChange();
  return result;
}

void PostQuitMessage(int code) {
  Queue& q = Q();
  q.quitPending = true;
  q.quitCode = code;
}

int QuitCode() { return Q().lastQuitCode; }

LResult DefaultWindowProc(HWin window, std::uint32_t message, WParam wParam, LParam lParam) {
  WindowRecord* r = FindLocal(window);
  if (r == nullptr) return 0;
  switch (message) {
    case kMsgClose:
      DestroyWindow(window);
      return 0;
    case kMsgPaint: {
      PaintInfo paint;
      if (BeginPaint(window, &paint) != nullptr) EndPaint(window, &paint);
      return 0;
    }
    case kMsgEraseBackground: {
      const HBrush brush = r->windowClass != nullptr ? r->windowClass->background : nullptr;
      const HDc dc = reinterpret_cast<HDc>(wParam);
      if (brush == nullptr || dc == nullptr) return 0;
      Rect client;
      GetClientRect(window, &client);
      FillRect(dc, client, brush);
      return 1;
    }
    case kMsgSetText: {
      const auto* text = reinterpret_cast<const char16_t*>(lParam);
      r->title = text != nullptr ? std::u16string(text, Utf16Length(text, 1u << 20)) : std::u16string{};
      if ((r->style & kStyleCaption) == kStyleCaption) RedrawNonClient(window);
      if (St().active == window) InvalidateTaskBar();
      return 1;
    }
    case kMsgGetTextLength:
      return static_cast<LResult>(r->title.size());
    case kMsgGetText: {
      auto* buffer = reinterpret_cast<char16_t*>(lParam);
      if (buffer == nullptr || wParam == 0) return 0;
      const std::size_t n = std::min<std::size_t>(r->title.size(), wParam - 1);
      std::copy_n(r->title.data(), n, buffer);
      buffer[n] = u'\0';
      return static_cast<LResult>(n);
    }
    case kMsgNcHitTest: {
      const Point p{static_cast<std::int16_t>(lParam & 0xFFFF), static_cast<std::int16_t>((lParam >> 16) & 0xFFFF)};
      const Rect s = ScreenRectOf(*r);
      if (!s.Contains(p)) return kHitNowhere;
      const Point w{p.x - s.left, p.y - s.top};
      const Rect c = ClientAreaOf(*r);
      if (c.Contains(w)) return kHitClient;
      if (GetVScrollBarRect(window).Contains(w)) return kHitVScroll;
      if ((r->style & kStyleCaption) == kStyleCaption && w.y >= c.top - GetSystemMetrics(kMetricCaptionHeight) &&
          w.y < c.top) {
        return kHitCaption;
      }
      return kHitBorder;
    }
    case kMsgNcLButtonDown:
    case kMsgNcMouseMove:
    case kMsgNcLButtonUp: {
      const Point p{static_cast<std::int16_t>(lParam & 0xFFFF), static_cast<std::int16_t>((lParam >> 16) & 0xFFFF)};
      const std::uint32_t plain = message == kMsgNcLButtonDown ? kMsgLButtonDown
                                  : message == kMsgNcLButtonUp ? kMsgLButtonUp
                                                               : kMsgMouseMove;
      if (St().hooks.stylus != nullptr && St().hooks.stylus(window, plain, p)) return 0;
      if (message == kMsgNcLButtonUp && CaptionOkRect(*r).Contains(p)) {
        PostMessage(window, kMsgCommand, static_cast<WParam>(kIdOk), 0);
      }
      return 0;
    }
    case kMsgMouseWheel:
      // Not taken: the parent may scroll.
      if (r->parent != nullptr) return SendMessage(r->parent, message, wParam, lParam);
      return 0;
    case kMsgSysKeyDown:
    case kMsgSysKeyUp: {
      const bool menuKey = message == kMsgSysKeyDown ? wParam == kVkF10
                                                     : wParam == kVkMenu && Q().altReleasedAlone;
      if (menuKey) {
        Q().altReleasedAlone = false;
        if (const HWin top = TopLevelOf(window)) SendMessage(top, kMsgSysCommand, kSysCommandKeyMenu, 0);
      }
      return 0;
    }
    case kMsgSysCommand: {
      if (wParam != kSysCommandKeyMenu || lParam == kSysCommandToBar || r->parent != nullptr) return 0;
      // The window's bar: a child, or a top-level window it owns.
      std::vector<HWin> candidates = r->children;
      for (HWin top : St().topLevels) {
        const WindowRecord* t = FindLocal(top);
        if (t != nullptr && t->owner == window) candidates.push_back(top);
      }
      for (HWin c : candidates) {
        if (FindLocal(c) == nullptr) continue;
        if (SendMessage(c, kMsgSysCommand, kSysCommandKeyMenu, kSysCommandToBar) != 0) return 0;
      }
      return 0;
    }
    default:
      return 0;
  }
}

bool RunModalLoop(const std::function<bool()>& done, const std::function<bool(Msg&)>& preTranslate) {
  Queue& q = Q();
  ++q.modalDepth;
  bool finished = false;
  for (;;) {
    if (done()) {
      finished = true;
      break;
    }
    if (q.outsideClose) break;
    // As GetMessage, but the loop looks at done() again after every wait:
    // what ran while waiting (the presenter, an automation script, a test's
    // idle hook) may have ended the loop without posting anything.
    Msg msg;
    if (!Next(&msg, true)) {
      if (!Idle()) break;
      continue;
    }
    if (msg.message == kMsgQuit) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (msg.window == nullptr && msg.message == kMsgNull) continue;  // a wake-up
    if (preTranslate && preTranslate(msg)) continue;
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
  --q.modalDepth;
  if (q.modalDepth == 0 && q.outsideClose) {
    // The last nested loop is over: the close goes to the program now, ahead
    // of anything else.
    q.outsideClose = false;
    Item item;
    item.raw = Raw::Close;
    q.items.push_front(item);
  }
  return finished;
}

bool OutsideClosePending() { return Q().outsideClose; }

int ModalLoopDepth() { return Q().modalDepth; }

struct AcceleratorTable {
  const AcceleratorResource* resource = nullptr;
};

HAccel LoadAccelerators(HInstance /*instance*/, unsigned resourceId) {
  const AcceleratorResource* found = FindAcceleratorResource(resourceId);
  if (found == nullptr) return nullptr;
  // One handle per table for the life of the process: the tables are static.
  static std::map<const AcceleratorResource*, std::unique_ptr<AcceleratorTable>> handles;
  auto& handle = handles[found];
  if (!handle) handle = std::make_unique<AcceleratorTable>(AcceleratorTable{found});
  return handle.get();
}

int TranslateAccelerator(HWin window, HAccel table, const Msg& msg) {
  if (table == nullptr || table->resource == nullptr) return 0;
  if (msg.message != kMsgKeyDown && msg.message != kMsgSysKeyDown) return 0;
  if (FindLocal(window) == nullptr) return 0;
  const Queue& q = Q();
  std::uint8_t held = 0;
  if (q.keysDown.test(kVkShift)) held |= kAccelShift;
  if (q.keysDown.test(kVkControl)) held |= kAccelControl;
  if (q.keysDown.test(kVkMenu)) held |= kAccelAlt;
  for (const AcceleratorEntry& entry : table->resource->entries) {
    const std::uint8_t wants = entry.flags & (kAccelShift | kAccelControl | kAccelAlt);
    if (entry.key != msg.wParam || wants != held) continue;
    // A disabled window (a modal dialog is up) takes no commands from keys.
    if (!EnabledChain(window)) return 0;
    SendMessage(window, kMsgCommand, static_cast<WParam>(entry.command) | (WParam{1} << 16), 0);
    return 1;
  }
  return 0;
}

bool SetTimer(HWin window, WParam id, unsigned ms, TimerProc proc) {
  if (FindLocal(window) == nullptr) return false;
  Queue& q = Q();
  const unsigned interval = std::max(ms, 1u);
  const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(interval);
  for (Timer& t : q.timers) {
    if (t.window == window && t.id == id) {
      t.interval = interval;
      t.proc = proc;
      t.due = due;
      return true;
    }
  }
  q.timers.push_back(Timer{window, id, interval, proc, due});
  return true;
}

bool KillTimer(HWin window, WParam id) {
  const std::size_t removed =
      std::erase_if(Q().timers, [&](const Timer& t) { return t.window == window && t.id == id; });
  return removed > 0;
}

void SetIdleHandler(IdleHandler handler) {
  Q().idle = handler ? std::make_shared<IdleHandler>(std::move(handler)) : nullptr;
}

bool HasIdleHandler() { return Q().idle != nullptr; }

void InjectStylusDown(int x, int y) { PushRaw(Raw::StylusDown, Point{x, y}, 0); }
void InjectStylusMove(int x, int y) { PushRaw(Raw::StylusMove, Point{x, y}, 0); }
void InjectStylusUp(int x, int y) { PushRaw(Raw::StylusUp, Point{x, y}, 0); }
void InjectKeyDown(std::uint32_t virtualKey) { PushRaw(Raw::KeyDown, Point{}, virtualKey); }
void InjectKeyUp(std::uint32_t virtualKey) { PushRaw(Raw::KeyUp, Point{}, virtualKey); }
void InjectChar(char16_t character) { PushRaw(Raw::Char, Point{}, character); }
void InjectWheel(int distance, int x, int y) {
  PushRaw(Raw::Wheel, Point{x, y}, static_cast<WParam>(static_cast<std::uint16_t>(std::clamp(distance, -32768, 32767))));
}
void InjectPointerLeft() { PushRaw(Raw::PointerLeft, Point{}, 0); }
void InjectModifiersReleased() { PushRaw(Raw::ModifiersReleased, Point{}, 0); }

bool InjectClose() {
  if (St().active == nullptr) return false;
  PushRaw(Raw::Close, Point{}, 0);
  return true;
}

}  // namespace pf
