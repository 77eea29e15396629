// Windows: the window table, classes, creation and destruction, geometry,
// activation and focus, update regions and window drawing contexts.
#include "platform/window.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/endpoint.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/utf.h"
#include "platform/window_internal.h"

namespace pf {
namespace core {

// One process-wide state is shared by every function here: the window table, the classes, the
// top-level z-order list, the active, focus and capture handles, and the non-client hooks. It is
// created on the first call.
State& St() {
  static State state;
  return state;
}

// Looks the handle up by the id IdOf takes from it. A null or unknown handle gives nullptr. Both
// local windows and remote proxy records are found.
WindowRecord* Find(HWin h) {
  if (h == nullptr) return nullptr;
  auto& windows = St().windows;
  const auto it = windows.find(IdOf(h));
  return it == windows.end() ? nullptr : it->second.get();
}

// Like Find, but rejects proxy records. Callers that touch geometry, styles, surfaces or messages
// therefore only ever see windows created in this process.
WindowRecord* FindLocal(HWin h) {
  WindowRecord* r = Find(h);
  return (r != nullptr && !r->remote) ? r : nullptr;
}

namespace {

// Only A to Z are folded, so class names are keyed without regard to ASCII case while other
// letters compare exactly; u"MyClass" and u"MYCLASS" give the same key.
std::u16string LowerAscii(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return out;
}

template <typename T>
LParam PtrParam(T* p) {
  return reinterpret_cast<LParam>(p);
}

WParam HandleParam(HWin h) { return reinterpret_cast<WParam>(h); }

// Null, unknown or proxy handles count as not topmost.
bool IsTopmostStyle(HWin h) {
  const WindowRecord* r = FindLocal(h);
  return r != nullptr && (r->exStyle & kExStyleTopmost) != 0;
}

bool IsTopLevelRecord(const WindowRecord& r) { return (r.style & kStyleChild) == 0; }

// True when `w` is owned by `owner`, directly or through other owned windows.
bool OwnedBy(HWin w, HWin owner) {
  const WindowRecord* r = FindLocal(w);
  // The walk stops at a window with no owner or one not found locally. The guard ends it after
  // 1000 steps, so an ownership cycle cannot loop forever.
  int guard = 0;
  while (r != nullptr && r->owner != nullptr && guard++ < 1000) {
    if (r->owner == owner) return true;
    r = FindLocal(r->owner);
  }
  return false;
}

// Raises a top-level window and the windows it owns (kept above it) to the
// top of their band (topmost windows above the others).
void Raise(HWin h) {
  auto& tl = St().topLevels;
  // The group collects the owned windows in their present order and then h last. Because the list
  // is topmost first, inserting the group keeps every owned window above h.
  std::vector<HWin> group;
  for (HWin w : tl) {
    if (w != h && OwnedBy(w, h)) group.push_back(w);
  }
  group.push_back(h);
  // Every group member is taken out before the insertion point is computed, so `at` indexes the
  // list as it stands without them.
  tl.erase(std::remove_if(tl.begin(), tl.end(),
                          [&](HWin w) { return std::find(group.begin(), group.end(), w) != group.end(); }),
           tl.end());
  std::size_t at = 0;
  // The shell's own windows (task bar, input panel) stay above all others.
  const WindowRecord* raised = FindLocal(h);
  // A non-shell window skips the leading run of shell windows; a shell window being raised goes to
  // index 0.
  if (raised == nullptr || !raised->taskBar) {
    while (at < tl.size() && FindLocal(tl[at]) != nullptr && FindLocal(tl[at])->taskBar) ++at;
  }
  // A non-topmost window also skips the topmost run after the shell windows. For example, raising
  // B in [bar, T1 (topmost), A, B] first leaves [bar, T1, A]; at becomes 2 and the result is [bar,
  // T1, B, A].
  if (!IsTopmostStyle(h)) {
    while (at < tl.size() && IsTopmostStyle(tl[at])) ++at;
  }
  tl.insert(tl.begin() + static_cast<std::ptrdiff_t>(at), group.begin(), group.end());
  // The stacking order changed, so the screen must be composed again.
  NoteScreenChange();
}

}  // namespace

// Follows parent links through child-styled windows to the first window without the child bit. A
// link that is missing or not local gives nullptr. The guard bounds the walk to 10000 steps.
HWin TopLevelOf(HWin h) {
  WindowRecord* r = FindLocal(h);
  int guard = 0;
  while (r != nullptr && (r->style & kStyleChild) != 0 && guard++ < 10000) {
    h = r->parent;
    r = FindLocal(h);
  }
  return r != nullptr ? h : nullptr;
}

// True when container is h itself or an ancestor reached through parent links. The walk stops at
// the first top-level window, so owner links are never crossed. A null h gives false.
bool Inside(HWin h, HWin container) {
  HWin w = h;
  int guard = 0;
  while (w != nullptr && guard++ < 10000) {
    if (w == container) return true;
    const WindowRecord* r = FindLocal(w);
    if (r == nullptr || (r->style & kStyleChild) == 0) return false;
    w = r->parent;
  }
  return false;
}

// A window can take input only if it and each child-styled ancestor, up to and including its
// top-level window, are enabled. A missing link counts as disabled.
bool EnabledChain(HWin h) {
  int guard = 0;
  while (h != nullptr && guard++ < 10000) {
    const WindowRecord* r = FindLocal(h);
    if (r == nullptr) return false;
    if ((r->style & kStyleDisabled) != 0) return false;
    if ((r->style & kStyleChild) == 0) return true;
    h = r->parent;
  }
  return false;
}

// Focus is stored before any message, so handlers see the new value through GetFocus. Asking for
// the current focus returns at once and sends nothing. Set-focus goes to the target only if no
// kill-focus handler moved focus meanwhile. The result is the previous focus.
HWin SetFocusInternal(HWin target) {
  State& s = St();
  const HWin old = s.focus;
  if (old == target) return old;
  s.focus = target;
  if (FindLocal(old) != nullptr) SendMessage(old, kMsgKillFocus, HandleParam(target), 0);
  if (target != nullptr && s.focus == target && FindLocal(target) != nullptr) {
    SendMessage(target, kMsgSetFocus, HandleParam(old), 0);
  }
  return old;
}

void InvalidateTaskBar() {
  // Called wherever the active window changes; nothing happens while no task bar exists.
  const HWin bar = GetTaskBar();
  if (bar != nullptr) InvalidateRect(bar, nullptr, true);
}

namespace {

// A candidate for activation is a local, visible, enabled top-level window that is not being
// destroyed and is not a shell window. It must also not be `except`, nor owned by `except`
// directly or through other owned windows.
bool Activatable(HWin h, HWin except) {
  const WindowRecord* r = FindLocal(h);
  return r != nullptr && h != except && !r->taskBar && !r->destroying && IsTopLevelRecord(*r) &&
         (r->style & kStyleVisible) != 0 && (r->style & kStyleDisabled) == 0 && !OwnedBy(h, except);
}

// Activates another window after `leaving` is hidden or destroyed: its owner
// when that can be, else the topmost window that can.
void ActivateNext(HWin leaving) {
  State& s = St();
  // Only acts when the window leaving is the active one.
  if (s.active != leaving) return;
  const WindowRecord* r = FindLocal(leaving);
  HWin next = nullptr;
  if (r != nullptr && r->owner != nullptr && Activatable(r->owner, leaving)) next = r->owner;
  if (next == nullptr) {
    // The list is topmost first, so the first match is the highest window that qualifies.
    for (HWin w : s.topLevels) {
      if (Activatable(w, leaving)) {
        next = w;
        break;
      }
    }
  }
  if (next != nullptr) {
    Activate(next, false);
    return;
  }
  // With no candidate left, the focused descendant is kept in lastFocus and active is cleared. The
  // old window is told it is inactive with lParam 0. Focus is dropped unless that handler
  // activated something.
  const HWin old = s.active;
  if (WindowRecord* o = FindLocal(old); o != nullptr && Inside(s.focus, old)) o->lastFocus = s.focus;
  s.active = nullptr;
  if (FindLocal(old) != nullptr) SendMessage(old, kMsgActivate, kActivateInactive, 0);
  if (s.active == nullptr) SetFocusInternal(nullptr);
  InvalidateTaskBar();
}

void UpdateDcs(WindowRecord& r) {
  // After a resize or frame change, each open context is re-pointed. A whole-window context gets
  // origin (0,0) and the full window as clip; a client context gets the client area as both origin
  // and clip.
  const Rect client = ClientAreaOf(r);
  for (const DcRecord& d : r.dcs) {
    if (d.whole) {
      SetDcOrigin(d.dc, Point{0, 0});
      SetDcClip(d.dc, Rect{0, 0, r.rect.Width(), r.rect.Height()});
    } else {
      SetDcOrigin(d.dc, Point{client.left, client.top});
      SetDcClip(d.dc, client);
    }
  }
}

HDc MakeDc(HWin h, bool whole) {
  // `whole` covers the frame; otherwise the origin and clip are the client area in window
  // coordinates. The context is recorded in dcs so UpdateDcs and destruction can reach it. Records
  // without a surface, such as proxies, give nullptr.
  WindowRecord* r = FindLocal(h);
  if (r == nullptr || !r->surface) return nullptr;
  const Rect client = ClientAreaOf(*r);
  HDc dc = whole ? CreateSurfaceDc(r->surface.get(), Point{0, 0}, Rect{0, 0, r->rect.Width(), r->rect.Height()})
                 : CreateSurfaceDc(r->surface.get(), Point{client.left, client.top}, client);
  if (dc != nullptr) r->dcs.push_back(DcRecord{dc, whole});
  return dc;
}

bool DropDc(HWin h, HDc dc) {
  // Only contexts this window opened are released. An unknown dc returns false and is not deleted.
  // Each release counts as a screen change, since drawing may have taken place.
  WindowRecord* r = FindLocal(h);
  if (r == nullptr || dc == nullptr) return false;
  const auto it = std::find_if(r->dcs.begin(), r->dcs.end(), [dc](const DcRecord& d) { return d.dc == dc; });
  if (it == r->dcs.end()) return false;
  r->dcs.erase(it);
  DeleteDc(dc);
  NoteScreenChange();
  return true;
}

// Create sends size before move; a move or resize sends move before size.
void SendSizeAndMove(HWin h, bool moved, bool sized, bool sizeFirst = false) {
  WindowRecord* r = FindLocal(h);
  if (r == nullptr) return;
  // The origin is the client corner in the space of the stored rect: the screen for top-level
  // windows, the parent's client area for children.
  const Rect client = ClientAreaOf(*r);
  Point origin{r->rect.left + client.left, r->rect.top + client.top};
  const int cw = client.Width();
  const int ch = client.Height();
  if (sized && sizeFirst) SendMessage(h, kMsgSize, kSizeRestored, PackPoint(cw, ch));
  // Each later send first checks that the window still exists, since the earlier handler may have
  // destroyed it.
  if (moved && FindLocal(h) != nullptr) SendMessage(h, kMsgMove, 0, PackPoint(origin.x, origin.y));
  if (sized && !sizeFirst && FindLocal(h) != nullptr) SendMessage(h, kMsgSize, kSizeRestored, PackPoint(cw, ch));
}

}  // namespace

Rect ClientAreaOf(const WindowRecord& w) {
  // Insets from the full window give the client area in window coordinates. For example, a 100 x
  // 80 window with dialog frame, caption and vertical scroll bar: the frame gives {2,2,98,78}, the
  // caption raises top to 28, the scroll bar lowers right to 85, so the result is {2,28,85,78}.
  Rect r{0, 0, w.rect.Width(), w.rect.Height()};
  auto inset = [&r](int d) {
    r.left += d;
    r.top += d;
    r.right -= d;
    r.bottom -= d;
  };
  // The caption test needs every bit of kStyleCaption to be set, not just one.
  const bool caption = (w.style & kStyleCaption) == kStyleCaption;
  // A dialog frame takes precedence; only one of the frame and the border inset applies.
  if ((w.style & kStyleDialogFrame) != 0) {
    inset(GetSystemMetrics(kMetricDialogFrameWidth));
  } else if ((w.style & kStyleBorder) != 0) {
    inset(GetSystemMetrics(kMetricBorderWidth));
  }
  if ((w.exStyle & kExStyleWindowEdge) != 0) inset(GetSystemMetrics(kMetricEdgeWidth));
  if ((w.exStyle & kExStyleClientEdge) != 0) inset(GetSystemMetrics(kMetricEdgeWidth));
  if (caption) r.top += GetSystemMetrics(kMetricCaptionHeight);
  if ((w.style & kStyleVScroll) != 0) r.right -= GetSystemMetrics(kMetricVScrollWidth);
  if ((w.style & kStyleHScroll) != 0) r.bottom -= GetSystemMetrics(kMetricHScrollHeight);
  // Clamping keeps the area inside the window and never inverted. A 10 x 10 window with a caption
  // gets top clamped to 10 and bottom raised to 10, an empty area.
  r.left = std::clamp(r.left, 0, std::max(0, w.rect.Width()));
  r.top = std::clamp(r.top, 0, std::max(0, w.rect.Height()));
  r.right = std::max(r.left, std::min(r.right, w.rect.Width()));
  r.bottom = std::max(r.top, std::min(r.bottom, w.rect.Height()));
  return r;
}

Rect ScreenRectOf(const WindowRecord& w) {
  // A child's stored rect is relative to its parent's client area, so the parent's client origin
  // on screen is added; this recurses up through ClientOriginOnScreen. A child whose parent is not
  // found keeps its stored rect.
  Rect r = w.rect;
  if ((w.style & kStyleChild) != 0) {
    if (const WindowRecord* p = FindLocal(w.parent)) {
      const Point o = ClientOriginOnScreen(*p);
      r.left += o.x;
      r.right += o.x;
      r.top += o.y;
      r.bottom += o.y;
    }
  }
  return r;
}

Point ClientOriginOnScreen(const WindowRecord& w) {
  // Gives the screen position of client point (0,0).
  const Rect s = ScreenRectOf(w);
  const Rect c = ClientAreaOf(w);
  return Point{s.left + c.left, s.top + c.top};
}

bool Showing(const WindowRecord& w) {
  // Visible on screen only if the window and each child-styled ancestor up to its top-level window
  // carry the visible bit. A missing parent gives false.
  const WindowRecord* r = &w;
  int guard = 0;
  while (r != nullptr && guard++ < 10000) {
    if ((r->style & kStyleVisible) == 0) return false;
    if ((r->style & kStyleChild) == 0) return true;
    r = FindLocal(r->parent);
  }
  return false;
}

HWin ProxyFor(std::uint64_t remoteId) {
  // Id 0 gives no proxy. An existing proxy for the id is reused; otherwise a bare record with
  // remote set is added. It has no surface, class or place in the top-level list, and FindLocal
  // ignores it.
  if (remoteId == 0) return nullptr;
  State& s = St();
  for (const auto& [id, r] : s.windows) {
    if (r->remote && r->remoteId == remoteId) return HandleOf(id);
  }
  auto rec = std::make_unique<WindowRecord>();
  rec->id = s.nextId++;
  rec->remote = true;
  rec->remoteId = remoteId;
  const HWin h = HandleOf(rec->id);
  s.windows.emplace(rec->id, std::move(rec));
  return h;
}

HWin Activate(HWin top, bool click) {
  State& s = St();
  // Windows that cannot be active are refused with nullptr. A window already active is still
  // raised, then returned with no messages. Otherwise the old window's focused descendant is saved
  // and active is set before any message. Old is told first, then top. Later steps check that
  // active is still top, in case a handler changed it. Focus goes to a still-enabled lastFocus
  // inside top, else to top itself, unless focus is already inside. The result is the previous
  // active window.
  WindowRecord* r = FindLocal(top);
  if (r == nullptr || r->taskBar || r->destroying || !IsTopLevelRecord(*r) || (r->style & kStyleVisible) == 0 ||
      (r->style & kStyleDisabled) != 0) {
    return nullptr;
  }
  const HWin old = s.active;
  Raise(top);
  if (old == top) return old;
  if (WindowRecord* o = FindLocal(old); o != nullptr && Inside(s.focus, old)) o->lastFocus = s.focus;
  s.active = top;
  InvalidateTaskBar();
  if (FindLocal(old) != nullptr) SendMessage(old, kMsgActivate, kActivateInactive, PtrParam(top));
  if (s.active == top && FindLocal(top) != nullptr) {
    SendMessage(top, kMsgActivate, click ? kActivateClick : kActivateActive, PtrParam(old));
  }
  if (s.active == top) {
    if (WindowRecord* t = FindLocal(top); t != nullptr && !Inside(s.focus, top)) {
      HWin target = top;
      if (t->lastFocus != nullptr && Inside(t->lastFocus, top) && EnabledChain(t->lastFocus)) target = t->lastFocus;
      SetFocusInternal(target);
    }
  }
  return old;
}

void ResetWindows() {
  State& s = St();
  // Destroy the local windows properly (they may hold drawing contexts and
  // their procedures expect a destroy message), topmost first.
  int guard = 0;
  while (!s.topLevels.empty() && guard++ < 100000) {
    const HWin h = s.topLevels.front();
    // DestroyWindow removes a front entry it destroys. One it refuses (proxy, missing or already
    // being destroyed) is erased here so the loop moves on.
    if (!DestroyWindow(h)) {
      s.topLevels.erase(s.topLevels.begin());
    }
  }
  // Any records still in the table have their contexts deleted before the table is cleared.
  for (auto& [id, r] : s.windows) {
    for (const DcRecord& d : r->dcs) DeleteDc(d.dc);
  }
  s.windows.clear();
  s.classes.clear();
  s.topLevels.clear();
  s.active = nullptr;
  s.focus = nullptr;
  s.capture = nullptr;
  s.captureNonClient = false;
  s.hooks = NonClientHooks{};
}

void PaintNonClient(HWin h) {
  // Draws the frame into a whole-window context. Empty surfaces are skipped, and so are windows
  // whose client area fills the whole window. A paint hook set through SetNonClientHooks replaces
  // the default painter. Releasing the context marks the screen changed.
  WindowRecord* r = FindLocal(h);
  if (r == nullptr || !r->surface || r->surface->Empty()) return;
  const Rect client = ClientAreaOf(*r);
  if (client.left == 0 && client.top == 0 && client.right == r->rect.Width() && client.bottom == r->rect.Height()) {
    return;  // no non-client area
  }
  const HDc dc = MakeDc(h, true);
  if (dc == nullptr) return;
  if (St().hooks.paint != nullptr) {
    St().hooks.paint(h, dc);
  } else {
    PaintDefaultNonClient(h, dc);
  }
  DropDc(h, dc);
}

}  // namespace core

using namespace core;

// ---------------------------------------------------------------------------
// Classes

bool RegisterWindowClass(const WindowClass& windowClass) {
  // A class needs a name and a procedure. A name equal to a registered one under ASCII case
  // folding is rejected, and the first registration stays. The key is folded, but the name is
  // stored as given, so GetClassName returns its original case.
  if (windowClass.name.empty() || windowClass.procedure == nullptr) return false;
  auto& classes = St().classes;
  const std::u16string key = LowerAscii(windowClass.name);
  if (classes.count(key) != 0) return false;
  auto rec = std::make_unique<ClassRecord>();
  rec->style = windowClass.style;
  rec->procedure = windowClass.procedure;
  rec->instance = windowClass.instance;
  rec->icon = windowClass.icon;
  rec->background = windowClass.background;
  rec->name = std::u16string(windowClass.name);
  classes.emplace(key, std::move(rec));
  return true;
}

bool UnregisterWindowClass(std::u16string_view name) {
  auto& classes = St().classes;
  const auto it = classes.find(LowerAscii(name));
  // Refused while any window of the class exists, since each window record points at its
  // ClassRecord. CreateWindow and DestroyWindow keep that count.
  if (it == classes.end() || it->second->windows > 0) return false;
  classes.erase(it);
  return true;
}

bool GetWindowClassInfo(std::u16string_view name, WindowClass* info) {
  auto& classes = St().classes;
  const auto it = classes.find(LowerAscii(name));
  // Unknown names and a null info give false, with nothing written.
  if (it == classes.end() || info == nullptr) return false;
  const ClassRecord& c = *it->second;
  info->style = c.style;
  info->procedure = c.procedure;
  info->instance = c.instance;
  info->icon = c.icon;
  info->background = c.background;
  info->name = c.name;
  return true;
}

bool EnsureWindowClass(std::u16string_view name, WindowProc procedure) {
  WindowClass existing;
  // An existing class keeps its own procedure and true is returned. Otherwise a minimal class with
  // just the name and procedure is registered; a null procedure makes that fail.
  if (GetWindowClassInfo(name, &existing)) return true;
  WindowClass wc;
  wc.procedure = procedure;
  wc.name = name;
  return RegisterWindowClass(wc);
}

// ---------------------------------------------------------------------------
// Creation and destruction

HWin CreateWindow(std::uint32_t exStyle, std::u16string_view className, std::u16string_view title,
                  std::uint32_t style, int x, int y, int width, int height, HWin parent, std::uintptr_t id,
                  HInstance instance, void* param) {
  State& s = St();
  // Order of work: validate, build the rect, add the record and its z-order place, paint the
  // frame, send create, send size and move, then show and activate. Each step after a message
  // rechecks the window, since handlers may destroy it.
  if (!PlatformRunning()) return nullptr;
  const auto cit = s.classes.find(LowerAscii(className));
  if (cit == s.classes.end()) return nullptr;
  ClassRecord* cls = cit->second.get();
  const bool child = (style & kStyleChild) != 0;
  // A child needs a local parent. For a top-level window the parent is optional but, if given,
  // must be local, and becomes the owner.
  if (child && FindLocal(parent) == nullptr) return nullptr;
  if (!child && parent != nullptr && FindLocal(parent) == nullptr) return nullptr;

  Rect rect;
  if (child) {
    // For a child, kUseDefault in x or width sets both coordinates or both sides to 0. A top-level
    // window takes the shell's default area instead. y and height are replaced only when x or
    // width asks for the default.
    if (x == kUseDefault) x = y = 0;
    if (width == kUseDefault) width = height = 0;
  } else {
    const Rect area = DefaultWindowArea();
    if (x == kUseDefault) {
      x = area.left;
      y = area.top;
    }
    if (width == kUseDefault) {
      width = area.Width();
      height = area.Height();
    }
  }
  // Sides are clamped to [0, kMaxSurfaceSide] before the surface of that size is made.
  width = std::clamp(width, 0, kMaxSurfaceSide);
  height = std::clamp(height, 0, kMaxSurfaceSide);
  rect = Rect{x, y, x + width, y + height};

  auto rec = std::make_unique<WindowRecord>();
  rec->id = s.nextId++;
  rec->windowClass = cls;
  rec->procedure = cls->procedure;
  rec->style = style;
  rec->exStyle = exStyle;
  rec->controlId = id;
  rec->rect = rect;
  rec->title = std::u16string(title);
  rec->surface = std::make_unique<Surface>(width, height, 0xFFFFFF);
  // Only windows of built-in shell classes are marked as shell windows, which activation and
  // raising treat apart.
  rec->taskBar = cls->builtIn && cls->shellWindow;
  // The whole client area starts invalid and marked for erase, so the first paint covers
  // everything.
  rec->erase = true;
  const HWin h = HandleOf(rec->id);
  if (child) {
    rec->parent = parent;
  } else {
    // The owner is the parent's top-level window, so passing a child as parent makes its top
    // window the owner.
    rec->owner = parent != nullptr ? TopLevelOf(parent) : nullptr;
  }
  {
    const Rect c = ClientAreaOf(*rec);
    rec->update.Add(Rect{0, 0, c.Width(), c.Height()});
  }
  cls->windows++;
  s.windows.emplace(rec->id, std::move(rec));
  if (child) {
    // Appended, because children are kept bottom to top, so the newest child is on top.
    FindLocal(parent)->children.push_back(h);
  } else {
    // New top-level windows start at the top of their band.
    s.topLevels.push_back(h);
    Raise(h);
  }

  CreateInfo info;
  info.param = param;
  info.instance = instance;
  info.parent = parent;
  info.x = x;
  info.y = y;
  info.width = width;
  info.height = height;
  info.style = style;
  info.exStyle = exStyle;
  info.title = title;
  info.className = className;
  PaintNonClient(h);
  // A create handler returning -1 aborts: the window is destroyed and nullptr returned.
  const LResult created = SendMessage(h, kMsgCreate, 0, PtrParam(&info));
  if (created == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  if (FindLocal(h) == nullptr) return nullptr;
  // Creation sends size before move, with the client size and the client origin.
  SendSizeAndMove(h, true, true, true);
  WindowRecord* r = FindLocal(h);
  if (r == nullptr) return nullptr;
  NoteScreenChange();
  // A window created visible gets the show message. A top-level, enabled, non-shell window then
  // becomes active.
  if ((r->style & kStyleVisible) != 0) {
    SendMessage(h, kMsgShowWindow, 1, 0);
    r = FindLocal(h);
    if (r == nullptr) return nullptr;
    if (!child && !r->taskBar && (r->style & kStyleDisabled) == 0) Activate(h, false);
  }
  if (FindLocal(h) == nullptr) return nullptr;
  // Only ordinary top-level windows reach OnTopLevelCreated.
  if (!child && !FindLocal(h)->taskBar) OnTopLevelCreated();
  return h;
}

bool DestroyWindow(HWin window) {
  State& s = St();
  WindowRecord* r = FindLocal(window);
  // The destroying flag makes re-entrant calls return false and keeps the window out of
  // activation. Order: owned windows, hide, drop capture, pass activation on, drop focus, destroy
  // message, children, then unlink and free.
  if (r == nullptr || r->destroying) return false;
  r->destroying = true;
  const bool topLevel = IsTopLevelRecord(*r);

  // Owned windows go first.
  if (topLevel) {
    std::vector<HWin> owned;
    for (HWin w : s.topLevels) {
      const WindowRecord* o = FindLocal(w);
      if (o != nullptr && o->owner == window) owned.push_back(w);
    }
    // The owned list is gathered first, because each destruction edits the top-level list being
    // walked.
    for (HWin w : owned) DestroyWindow(w);
  }

  // A handler of an owned window may already have destroyed this one; then the work is done.
  if (FindLocal(window) == nullptr) return true;
  // Hide and give up capture, activation and focus.
  FindLocal(window)->style &= ~kStyleVisible;
  NoteScreenChange();
  if (Inside(s.capture, window)) {
    s.capture = nullptr;
    s.captureNonClient = false;
  }
  if (topLevel && s.active == window) ActivateNext(window);
  if (Inside(s.focus, window)) SetFocusInternal(nullptr);

  // The destroy message is sent while the children still exist, so its handler can still reach
  // them.
  if (FindLocal(window) != nullptr) SendMessage(window, kMsgDestroy, 0, 0);

  // Then the children, in creation order.
  if (WindowRecord* again = FindLocal(window)) {
    // Copied, because each child's destruction removes it from its parent's list.
    const std::vector<HWin> children = again->children;
    for (HWin c : children) DestroyWindow(c);
  }

  r = FindLocal(window);
  if (r == nullptr) return true;
  if (r->parent != nullptr) {
    if (WindowRecord* p = FindLocal(r->parent)) {
      auto& ch = p->children;
      ch.erase(std::remove(ch.begin(), ch.end(), window), ch.end());
    }
  }
  s.topLevels.erase(std::remove(s.topLevels.begin(), s.topLevels.end(), window), s.topLevels.end());
  // Clears any state that still names this handle.
  if (s.active == window) s.active = nullptr;
  if (s.focus == window) s.focus = nullptr;
  if (s.capture == window) s.capture = nullptr;
  for (const DcRecord& d : r->dcs) DeleteDc(d.dc);
  r->dcs.clear();
  // Lowering the class count is what allows the class to be unregistered.
  if (r->windowClass != nullptr) r->windowClass->windows--;
  // Erasing frees the record, so r must not be used after this.
  s.windows.erase(IdOf(window));
  NoteScreenChange();
  return true;
}

// Proxy records count as windows too.
bool IsWindow(HWin window) { return Find(window) != nullptr; }

// ---------------------------------------------------------------------------
// Relations

HWin GetParent(HWin window) {
  const WindowRecord* r = Find(window);
  if (r == nullptr) return nullptr;
  // A child reports its parent and a top-level window its owner. Proxies are asked of the remote
  // side.
  if (r->remote) return RemoteParent(window);
  return (r->style & kStyleChild) != 0 ? r->parent : r->owner;
}

HWin GetTopLevelWindow(HWin window) {
  const WindowRecord* r = Find(window);
  if (r == nullptr) return nullptr;
  // A proxy is treated as its own top-level window.
  if (r->remote) return window;
  return TopLevelOf(window);
}

bool IsChild(HWin parent, HWin window) {
  // A window is not its own child. Since Inside stops at the top level, owned windows are never
  // children of their owner.
  if (parent == nullptr || parent == window || FindLocal(window) == nullptr) return false;
  return Inside(window, parent);
}

std::vector<HWin> GetChildren(HWin parent) {
  const WindowRecord* r = FindLocal(parent);
  return r != nullptr ? r->children : std::vector<HWin>{};
}

std::vector<HWin> GetTopLevelWindows() { return St().topLevels; }

HWin FindChildById(HWin parent, int id) {
  const WindowRecord* r = FindLocal(parent);
  if (r == nullptr) return nullptr;
  // Only direct children are searched, bottom to top. Ids are compared after truncation to int,
  // and the first match wins.
  for (HWin c : r->children) {
    const WindowRecord* cr = FindLocal(c);
    if (cr != nullptr && static_cast<int>(cr->controlId) == id) return c;
  }
  return nullptr;
}

int GetWindowId(HWin window) {
  const WindowRecord* r = FindLocal(window);
  // Unknown windows report id 0, as does a window created with id 0.
  return r != nullptr ? static_cast<int>(r->controlId) : 0;
}

HWin FindLocalWindow(std::u16string_view className, std::u16string_view title) {
  // Only top-level windows are searched, topmost first. The class name matches without regard to
  // ASCII case; the title must match exactly. Windows being destroyed are skipped.
  const std::u16string key = LowerAscii(className);
  for (HWin h : St().topLevels) {
    const WindowRecord* r = FindLocal(h);
    if (r == nullptr || r->destroying || r->windowClass == nullptr) continue;
    if (LowerAscii(r->windowClass->name) == key && r->title == title) return h;
  }
  return nullptr;
}

HWin FindWindow(std::u16string_view className, std::u16string_view title) {
  // Local windows are searched first, and the remote side only when none match.
  if (HWin h = FindLocalWindow(className, title)) return h;
  return RemoteFindWindow(className, title);
}

std::u16string GetClassName(HWin window) {
  const WindowRecord* r = FindLocal(window);
  return (r != nullptr && r->windowClass != nullptr) ? r->windowClass->name : std::u16string{};
}

// ---------------------------------------------------------------------------
// Activation and focus

HWin GetActiveWindow() { return St().active; }

// Activation applies to the top-level window, so passing a child activates its top window.
HWin SetActiveWindow(HWin window) { return Activate(TopLevelOf(window), false); }

namespace {

// Tracks whether this desktop is in front and the hook run after a successful foreground request.
struct Desktop {
  bool inFront = true;
  std::function<void()> foregroundHook;
};

Desktop& Dk() {
  static Desktop desktop;
  return desktop;
}

void NotifyForegroundRequest() {
  const std::function<void()> hook = Dk().foregroundHook;  // may replace itself
  if (hook) hook();
}

}  // namespace

void SetDesktopForeground(bool inFront) { Dk().inFront = inFront; }
bool DesktopForeground() { return Dk().inFront; }
void SetForegroundRequestHook(std::function<void()> hook) { Dk().foregroundHook = std::move(hook); }

// While the desktop is not in front, the local active window is hidden as nullptr. With no local
// active window, the remote side is asked.
HWin GetForegroundWindow() {
  if (St().active != nullptr) return Dk().inFront ? St().active : nullptr;
  return RemoteForegroundWindow();
}

// Proxies are handed to the remote side. An already active window is just raised. Otherwise
// activation is tried, and the call fails if it did not take hold. The hook runs only on success.
bool SetForegroundWindow(HWin window) {
  const WindowRecord* r = Find(window);
  if (r == nullptr) return false;
  if (r->remote) return RemoteSetForeground(window);
  const HWin top = TopLevelOf(window);
  if (St().active == top) {
    Raise(top);
    NotifyForegroundRequest();
    return true;
  }
  Activate(top, false);
  if (St().active != top) return false;
  NotifyForegroundRequest();
  return true;
}

// Raises without activating or sending any message.
bool BringWindowToTop(HWin window) {
  const HWin top = TopLevelOf(window);
  if (top == nullptr) return false;
  Raise(top);
  return true;
}

// Null clears focus. A window in a disabled chain is refused with nullptr. A window in an inactive
// top-level window activates that top first, unless it is a shell window, which is refused. The
// result is the focus from before the call.
HWin SetFocus(HWin window) {
  State& s = St();
  if (window == nullptr) return SetFocusInternal(nullptr);
  if (FindLocal(window) == nullptr || !EnabledChain(window)) return nullptr;
  const HWin before = s.focus;
  const HWin top = TopLevelOf(window);
  if (s.active != top) {
    const WindowRecord* t = FindLocal(top);
    if (t == nullptr || t->taskBar) return nullptr;
    Activate(top, false);
  }
  if (FindLocal(window) == nullptr) return nullptr;
  SetFocusInternal(window);
  return before;
}

HWin GetFocus() { return St().focus; }

HWin SetCapture(HWin window) {
  State& s = St();
  const HWin old = s.capture;
  // An unknown window leaves capture unchanged and returns the holder. A change clears the
  // non-client flag, and the previous holder is told unless it is the same window.
  if (window != nullptr && FindLocal(window) == nullptr) return old;
  s.capture = window;
  s.captureNonClient = false;
  if (old != nullptr && old != window && FindLocal(old) != nullptr) {
    SendMessage(old, kMsgCaptureChanged, 0, PtrParam(window));
  }
  return old;
}

bool ReleaseCapture() {
  State& s = St();
  // The previous holder, if still local, is told with lParam 0.
  const HWin old = s.capture;
  s.capture = nullptr;
  s.captureNonClient = false;
  if (old != nullptr && FindLocal(old) != nullptr) SendMessage(old, kMsgCaptureChanged, 0, 0);
  return true;
}

HWin GetCapture() { return St().capture; }

// ---------------------------------------------------------------------------
// State

bool EnableWindow(HWin window, bool enable) {
  // The result is the previous disabled state. No change sends nothing. Disabling also drops focus
  // and capture held inside the window.
  WindowRecord* r = FindLocal(window);
  if (r == nullptr) return false;
  const bool wasDisabled = (r->style & kStyleDisabled) != 0;
  if (wasDisabled == !enable) return wasDisabled;
  if (enable) {
    r->style &= ~kStyleDisabled;
  } else {
    r->style |= kStyleDisabled;
    State& s = St();
    if (Inside(s.focus, window)) SetFocusInternal(nullptr);
    if (Inside(s.capture, window)) {
      s.capture = nullptr;
      s.captureNonClient = false;
    }
  }
  if (FindLocal(window) != nullptr) SendMessage(window, kMsgEnable, enable ? 1 : 0, 0);
  return wasDisabled;
}

bool IsWindowEnabled(HWin window) {
  const WindowRecord* r = FindLocal(window);
  return r != nullptr && (r->style & kStyleDisabled) == 0;
}

bool ShowWindow(HWin window, int showMode) {
  // Work is done only when visibility changes. The show message goes before the bit flips, then
  // window-pos-changed without move, size or z-order. Hiding then drops capture, activation and
  // focus inside it. Showing with an activating mode activates a top-level window even if it was
  // already visible. The result is the previous visibility.
  WindowRecord* r = FindLocal(window);
  if (r == nullptr) return false;
  const bool wasVisible = (r->style & kStyleVisible) != 0;
  const bool show = showMode != kShowHide;
  // kShowNoActivate and kShowNA show without activating.
  const bool activate = show && showMode != kShowNoActivate && showMode != kShowNA;
  const bool topLevel = IsTopLevelRecord(*r);
  if (show != wasVisible) {
    SendMessage(window, kMsgShowWindow, show ? 1 : 0, 0);
    r = FindLocal(window);
    if (r == nullptr) return wasVisible;
    if (show) {
      r->style |= kStyleVisible;
    } else {
      r->style &= ~kStyleVisible;
    }
    NoteScreenChange();
    WindowPos pos{window, nullptr, r->rect.left, r->rect.top, r->rect.Width(), r->rect.Height(),
                  kPosNoMove | kPosNoSize | kPosNoZOrder | (show ? kPosShowWindow : kPosHideWindow) |
                      (activate ? 0u : kPosNoActivate)};
    SendMessage(window, kMsgWindowPosChanged, 0, PtrParam(&pos));
    if (FindLocal(window) == nullptr) return wasVisible;
    if (!show) {
      State& s = St();
      if (Inside(s.capture, window)) {
        s.capture = nullptr;
        s.captureNonClient = false;
      }
      if (topLevel && s.active == window) ActivateNext(window);
      if (Inside(s.focus, window)) SetFocusInternal(nullptr);
    }
  }
  if (show && activate && topLevel && FindLocal(window) != nullptr) Activate(window, false);
  return wasVisible;
}

bool IsWindowVisible(HWin window) {
  const WindowRecord* r = FindLocal(window);
  return r != nullptr && (r->style & kStyleVisible) != 0;
}

bool IsWindowShowing(HWin window) {
  const WindowRecord* r = FindLocal(window);
  return r != nullptr && Showing(*r);
}

bool MoveWindow(HWin window, int x, int y, int width, int height, bool repaint) {
  WindowRecord* r = FindLocal(window);
  if (r == nullptr) return false;
  // Coordinates are stored as given: screen for top-level windows, the parent's client area for
  // children. A resize refills the surface with white, re-points contexts, invalidates the whole
  // client and repaints the frame. A pure move invalidates only when repaint is asked.
  // Window-pos-changed precedes the move and size messages.
  width = std::clamp(width, 0, kMaxSurfaceSide);
  height = std::clamp(height, 0, kMaxSurfaceSide);
  const Rect old = r->rect;
  const Rect now{x, y, x + width, y + height};
  const bool moved = old.left != now.left || old.top != now.top;
  const bool sized = old.Width() != now.Width() || old.Height() != now.Height();
  r->rect = now;
  if (sized) {
    r->surface->Resize(width, height, 0xFFFFFF);
    UpdateDcs(*r);
    const Rect c = ClientAreaOf(*r);
    r->update.Clear();
    r->update.Add(Rect{0, 0, c.Width(), c.Height()});
    r->erase = true;
    PaintNonClient(window);
  } else if (repaint) {
    InvalidateRect(window, nullptr, true);
  }
  NoteScreenChange();
  WindowPos pos{window, nullptr, x, y, width, height,
                kPosNoZOrder | kPosNoActivate | (moved ? 0u : kPosNoMove) | (sized ? 0u : kPosNoSize) |
                    (repaint ? 0u : kPosNoRedraw)};
  SendMessage(window, kMsgWindowPosChanged, 0, PtrParam(&pos));
  SendSizeAndMove(window, moved, sized);
  return true;
}

bool SetWindowPos(HWin window, HWin insertAfter, int x, int y, int width, int height, std::uint32_t flags) {
  State& s = St();
  WindowRecord* r = FindLocal(window);
  // insertAfter must be a local window of the same kind. For children it must share the parent.
  // For top-level windows it must share the topmost band and not be a shell window. Show and hide
  // together are rejected.
  if (r == nullptr || insertAfter == window) return false;
  if ((flags & kPosShowWindow) != 0 && (flags & kPosHideWindow) != 0) return false;
  const bool reorder = (flags & kPosNoZOrder) == 0;
  const bool child = !IsTopLevelRecord(*r);
  if (reorder && insertAfter != nullptr) {
    const WindowRecord* a = FindLocal(insertAfter);
    if (a == nullptr || IsTopLevelRecord(*a) == child) return false;
    if (child && a->parent != r->parent) return false;
    if (!child && (a->taskBar || IsTopmostStyle(insertAfter) != IsTopmostStyle(window))) return false;
  }
  // The move goes ahead unless both NoMove and NoSize are set, with any missing values taken from
  // the current rect.
  if ((flags & (kPosNoMove | kPosNoSize)) != (kPosNoMove | kPosNoSize)) {
    const Rect old = r->rect;
    if ((flags & kPosNoMove) != 0) {
      x = old.left;
      y = old.top;
    }
    if ((flags & kPosNoSize) != 0) {
      width = old.Width();
      height = old.Height();
    }
    if (!MoveWindow(window, x, y, width, height, (flags & kPosNoRedraw) == 0)) return false;
    r = FindLocal(window);
    if (r == nullptr) return false;
  }
  if (reorder) {
    if (child) {
      WindowRecord* parent = FindLocal(r->parent);
      if (parent != nullptr) {
        auto& c = parent->children;
        c.erase(std::remove(c.begin(), c.end(), window), c.end());
        // Children are kept bottom to top: "below insertAfter" is before it.
        const auto at = insertAfter == nullptr ? c.end() : std::find(c.begin(), c.end(), insertAfter);
        c.insert(at, window);
      }
    } else if (insertAfter == nullptr) {
      Raise(window);
    } else {
      auto& tl = s.topLevels;  // topmost first: "below insertAfter" is after it
      tl.erase(std::remove(tl.begin(), tl.end(), window), tl.end());
      const auto at = std::find(tl.begin(), tl.end(), insertAfter);
      // For example, [A, B, C] with C placed after A becomes [A, C, B]. An insertAfter not in the
      // list puts the window at the bottom.
      tl.insert(at == tl.end() ? tl.end() : at + 1, window);
    }
    NoteScreenChange();
  }
  // Visibility is handled last, through ShowWindow; NoActivate maps to kShowNA.
  if ((flags & kPosShowWindow) != 0) ShowWindow(window, (flags & kPosNoActivate) != 0 ? kShowNA : kShow);
  if ((flags & kPosHideWindow) != 0) ShowWindow(window, kShowHide);
  // Reports whether the window still exists after all the handlers ran.
  return IsWindow(window);
}

bool GetWindowRect(HWin window, Rect* rect) {
  const WindowRecord* r = FindLocal(window);
  if (r == nullptr || rect == nullptr) return false;
  *rect = ScreenRectOf(*r);
  return true;
}

bool GetClientRect(HWin window, Rect* rect) {
  const WindowRecord* r = FindLocal(window);
  if (r == nullptr || rect == nullptr) return false;
  const Rect c = ClientAreaOf(*r);
  *rect = Rect{0, 0, c.Width(), c.Height()};
  return true;
}

bool GetClientArea(HWin window, Rect* rect) {
  const WindowRecord* r = FindLocal(window);
  if (r == nullptr || rect == nullptr) return false;
  *rect = ClientAreaOf(*r);
  return true;
}

bool ClientToScreen(HWin window, Point* point) {
  const WindowRecord* r = FindLocal(window);
  if (r == nullptr || point == nullptr) return false;
  // Both conversions use the client origin on screen, so they are exact inverses.
  const Point o = ClientOriginOnScreen(*r);
  point->x += o.x;
  point->y += o.y;
  return true;
}

bool ScreenToClient(HWin window, Point* point) {
  const WindowRecord* r = FindLocal(window);
  if (r == nullptr || point == nullptr) return false;
  const Point o = ClientOriginOnScreen(*r);
  point->x -= o.x;
  point->y -= o.y;
  return true;
}

std::uint32_t GetWindowStyle(HWin window) {
  const WindowRecord* r = FindLocal(window);
  return r != nullptr ? r->style : 0;
}

namespace {

void FrameChanged(HWin window, const Rect& oldClient) {
  // If the client area is unchanged, only the frame is repainted. Otherwise contexts are
  // re-pointed, the whole client is invalidated and marked for erase, and the frame is repainted.
  // A size message follows only when the client dimensions changed. A client area that merely
  // shifted sends no message.
  WindowRecord* r = FindLocal(window);
  if (r == nullptr) return;
  const Rect c = ClientAreaOf(*r);
  if (c.left == oldClient.left && c.top == oldClient.top && c.right == oldClient.right &&
      c.bottom == oldClient.bottom) {
    PaintNonClient(window);
    return;
  }
  UpdateDcs(*r);
  r->update.Clear();
  r->update.Add(Rect{0, 0, c.Width(), c.Height()});
  r->erase = true;
  PaintNonClient(window);
  NoteScreenChange();
  SendSizeAndMove(window, false, oldClient.Width() != c.Width() || oldClient.Height() != c.Height());
}

}  // namespace

std::uint32_t SetWindowStyle(HWin window, std::uint32_t style) {
  WindowRecord* r = FindLocal(window);
  if (r == nullptr) return 0;
  const std::uint32_t old = r->style;
  const Rect oldClient = ClientAreaOf(*r);
  // The child bit decides where the window lives; it cannot change here.
  r->style = (style & ~kStyleChild) | (old & kStyleChild);
  FrameChanged(window, oldClient);
  return old;
}

std::uint32_t GetWindowExStyle(HWin window) {
  const WindowRecord* r = FindLocal(window);
  return r != nullptr ? r->exStyle : 0;
}

std::uint32_t SetWindowExStyle(HWin window, std::uint32_t exStyle) {
  WindowRecord* r = FindLocal(window);
  if (r == nullptr) return 0;
  const std::uint32_t old = r->exStyle;
  const Rect oldClient = ClientAreaOf(*r);
  r->exStyle = exStyle;
  FrameChanged(window, oldClient);
  return old;
}

WindowProc GetWindowProcedure(HWin window) {
  const WindowRecord* r = FindLocal(window);
  return r != nullptr ? r->procedure : nullptr;
}

WindowProc SetWindowProcedure(HWin window, WindowProc procedure) {
  WindowRecord* r = FindLocal(window);
  // A null procedure is refused: nullptr is returned and the current one is kept.
  if (r == nullptr || procedure == nullptr) return nullptr;
  const WindowProc old = r->procedure;
  r->procedure = procedure;
  return old;
}

LParam GetWindowUserData(HWin window) {
  const WindowRecord* r = FindLocal(window);
  return r != nullptr ? r->userData : 0;
}

LParam SetWindowUserData(HWin window, LParam value) {
  WindowRecord* r = FindLocal(window);
  if (r == nullptr) return 0;
  const LParam old = r->userData;
  r->userData = value;
  return old;
}

LParam GetWindowSlot(HWin window, int slot) {
  const WindowRecord* r = FindLocal(window);
  // A slot outside [0, kWindowSlotCount) reads as 0.
  if (r == nullptr || slot < 0 || slot >= kWindowSlotCount) return 0;
  return r->slots[slot];
}

LParam SetWindowSlot(HWin window, int slot, LParam value) {
  WindowRecord* r = FindLocal(window);
  // A slot out of range writes nothing and returns 0.
  if (r == nullptr || slot < 0 || slot >= kWindowSlotCount) return 0;
  const LParam old = r->slots[slot];
  r->slots[slot] = value;
  return old;
}

bool SetWindowText(HWin window, std::u16string_view text) {
  if (FindLocal(window) == nullptr) return false;
  const std::u16string copy(text);  // zero-terminated for the message
  // The result is whether the handler returned nonzero; the record itself is not touched here.
  return SendMessage(window, kMsgSetText, 0, PtrParam(copy.c_str())) != 0;
}

std::u16string GetWindowText(HWin window) {
  const WindowRecord* r = Find(window);
  if (r == nullptr) return {};
  // A proxy returns its stored title; a local window is asked for the length, then the text. A
  // length of 0 or less, or above 2^24, gives empty. The buffer has room for a terminator, and the
  // returned count is clamped: length 5 gives a buffer of 6, so a reported 9 trims to 5.
  if (r->remote) return r->title;
  const LResult length = SendMessage(window, kMsgGetTextLength, 0, 0);
  if (length <= 0 || length > (1 << 24)) return {};
  std::u16string buffer(static_cast<std::size_t>(length) + 1, u'\0');
  const LResult got = SendMessage(window, kMsgGetText, buffer.size(), PtrParam(buffer.data()));
  const std::size_t n = std::min(static_cast<std::size_t>(std::max<LResult>(got, 0)), buffer.size() - 1);
  buffer.resize(n);
  return buffer;
}

// ---------------------------------------------------------------------------
// Scroll-bar state

int SetScrollInfo(HWin window, int bar, const ScrollInfo& info, bool redraw) {
  WindowRecord* r = FindLocal(window);
  if (r == nullptr || bar < kBarHorizontal || bar > kBarControl) return 0;
  // Valid bars run from kBarHorizontal to kBarControl. The horizontal bar uses the first slot;
  // every other value shares the second.
  ScrollInfo& s = r->bars[bar == kBarHorizontal ? 0 : 1];
  if ((info.mask & kScrollInfoRange) != 0) {
    s.min = info.min;
    // The max is never stored below the min.
    s.max = std::max(info.min, info.max);
  }
  if ((info.mask & kScrollInfoPage) != 0) s.page = info.page;
  if ((info.mask & kScrollInfoPosition) != 0) s.position = info.position;
  if ((info.mask & kScrollInfoTrackPosition) != 0) s.trackPosition = info.trackPosition;
  // The page is capped to the range size. The highest position is max - (page - 1), but never
  // below min. With min 0, max 99 and page 10, the range is 100, top is 90, and both positions are
  // clamped to [0, 90].
  const long long range = static_cast<long long>(s.max) - s.min + 1;
  if (s.page > range) s.page = static_cast<unsigned>(std::max(0LL, range));
  const long long top = static_cast<long long>(s.max) - std::max(0LL, static_cast<long long>(s.page) - 1);
  const int maxPos = static_cast<int>(std::max<long long>(s.min, top));
  s.position = std::clamp(s.position, s.min, maxPos);
  s.trackPosition = std::clamp(s.trackPosition, s.min, maxPos);
  const int position = s.position;
  // A control bar lives in the client area, so it is invalidated. Window bars are part of the
  // frame and are repainted directly.
  if (redraw) {
    if (bar == kBarControl) {
      InvalidateRect(window, nullptr, true);
    } else {
      PaintNonClient(window);
      NoteScreenChange();
    }
  }
  return position;
}

// Only the fields named in info->mask are written.
bool GetScrollInfo(HWin window, int bar, ScrollInfo* info) {
  const WindowRecord* r = FindLocal(window);
  if (r == nullptr || info == nullptr || bar < kBarHorizontal || bar > kBarControl) return false;
  const ScrollInfo& s = r->bars[bar == kBarHorizontal ? 0 : 1];
  const std::uint32_t mask = info->mask;
  if ((mask & kScrollInfoRange) != 0) {
    info->min = s.min;
    info->max = s.max;
  }
  if ((mask & kScrollInfoPage) != 0) info->page = s.page;
  if ((mask & kScrollInfoPosition) != 0) info->position = s.position;
  if ((mask & kScrollInfoTrackPosition) != 0) info->trackPosition = s.trackPosition;
  return true;
}

// ---------------------------------------------------------------------------
// Update regions and painting

bool InvalidateRect(HWin window, const Rect* rect, bool erase) {
  WindowRecord* r = FindLocal(window);
  if (r == nullptr) return false;
  // The rect is in client coordinates and is clipped to the client area; null means all of it.
  // Nothing left after clipping adds nothing and leaves erase alone. The call returns true for any
  // local window.
  const Rect c = ClientAreaOf(*r);
  const Rect all{0, 0, c.Width(), c.Height()};
  const Rect add = rect != nullptr ? IntersectRects(*rect, all) : all;
  if (!add.Empty()) {
    r->update.Add(add);
    if (erase) r->erase = true;
  }
  return true;
}

bool InvalidateRegion(HWin window, const Region& region, bool erase) {
  WindowRecord* r = FindLocal(window);
  if (r == nullptr) return false;
  const Rect c = ClientAreaOf(*r);
  Region add = region;
  add.Intersect(Rect{0, 0, c.Width(), c.Height()});
  if (!add.Empty()) {
    r->update.Add(add);
    if (erase) r->erase = true;
  }
  return true;
}

bool ValidateRect(HWin window, const Rect* rect) {
  WindowRecord* r = FindLocal(window);
  if (r == nullptr) return false;
  // Validations and paints are counted in updateTouches. An emptied region also clears the erase
  // request.
  r->updateTouches++;
  if (rect == nullptr) {
    r->update.Clear();
  } else {
    r->update.Subtract(*rect);
  }
  if (r->update.Empty()) r->erase = false;
  return true;
}

bool GetUpdateRect(HWin window, Rect* rect) {
  const WindowRecord* r = FindLocal(window);
  if (r == nullptr) return false;
  // The bounds are written even when nothing is pending; the result is whether anything is.
  if (rect != nullptr) *rect = r->update.Bounds();
  return !r->update.Empty();
}

Region GetUpdateRegion(HWin window) {
  const WindowRecord* r = FindLocal(window);
  return r != nullptr ? r->update : Region{};
}

bool UpdateWindow(HWin window) {
  const WindowRecord* r = FindLocal(window);
  if (r == nullptr) return false;
  // The paint message is dispatched at once, outside the queue, and only when something is
  // invalid.
  if (!r->update.Empty()) DispatchMessage(Msg{window, kMsgPaint, 0, 0});
  return true;
}

HDc BeginPaint(HWin window, PaintInfo* paint) {
  WindowRecord* r = FindLocal(window);
  if (r == nullptr) return nullptr;
  // The update region and erase flag are taken and cleared before the erase message, so any
  // invalidation from handlers waits for the next paint. The clip is the update bounds moved into
  // window coordinates and cut to the client area. Erase is sent only when requested and the area
  // is not empty. paint->erase is true when that handler returned 0. paint->area is in client
  // coordinates.
  const Rect bounds = r->update.Bounds();
  const bool erase = r->erase;
  r->update.Clear();
  r->erase = false;
  r->updateTouches++;
  const HDc dc = MakeDc(window, false);
  if (dc == nullptr) return nullptr;
  r = FindLocal(window);
  const Rect c = ClientAreaOf(*r);
  const Rect clip = IntersectRects(Rect{bounds.left + c.left, bounds.top + c.top, bounds.right + c.left,
                                        bounds.bottom + c.top},
                                   c);
  SetDcClip(dc, clip);
  bool erased = true;
  if (erase && !bounds.Empty()) {
    erased = SendMessage(window, kMsgEraseBackground, reinterpret_cast<WParam>(dc), 0) != 0;
  }
  if (paint != nullptr) {
    paint->dc = dc;
    paint->erase = !erased;
    paint->area = bounds;
  }
  return dc;
}

bool EndPaint(HWin window, const PaintInfo* paint) {
  if (paint == nullptr) return false;
  // Releases the context opened by BeginPaint; one not opened for this window gives false.
  return DropDc(window, paint->dc);
}

HDc GetDc(HWin window) {
  // A null window gives a context on the whole desktop surface. It is not recorded on any window;
  // ReleaseDc with a null window deletes it directly.
  if (window == nullptr) return CreateSurfaceDc(DesktopSurface(), Point{0, 0}, DesktopSurface()->Bounds());
  return MakeDc(window, false);
}

HDc GetWindowDc(HWin window) { return MakeDc(window, true); }

bool ReleaseDc(HWin window, HDc dc) {
  if (window == nullptr) {
    NoteScreenChange();
    return DeleteDc(dc);
  }
  return DropDc(window, dc);
}

// Replaces all hooks at once; a null paint hook returns to the default painter.
void SetNonClientHooks(const NonClientHooks& hooks) { St().hooks = hooks; }

void RedrawNonClient(HWin window) {
  PaintNonClient(window);
  NoteScreenChange();
}

Rect GetVScrollBarRect(HWin window) {
  // The strip right of the client area, in window coordinates, one scroll-bar width wide. Without
  // the vertical scroll style the rect is empty.
  const WindowRecord* r = FindLocal(window);
  if (r == nullptr || (r->style & kStyleVScroll) == 0) return Rect{};
  const Rect c = ClientAreaOf(*r);
  return Rect{c.right, c.top, c.right + GetSystemMetrics(kMetricVScrollWidth), c.bottom};
}

}  // namespace pf
