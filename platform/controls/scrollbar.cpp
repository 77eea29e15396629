// The vertical scroll bar of a window: its picture and its stylus handling,
// plugged into the window system's non-client hooks.
#include "platform/controls/scrollbar.h"

#include <algorithm>

#include "platform/constants.h"
#include "platform/controls/controls_draw.h"
#include "platform/message.h"
#include "platform/system.h"
#include "platform/window.h"
#include "platform/window_internal.h"

namespace pf {
namespace {

// Which region of the bar a press landed on; None means no press is being followed.
enum class Part { None, UpArrow, DownArrow, PageUp, PageDown, Thumb };

// A held arrow or track repeats its request: first after kRepeatDelayMs,
// then every kRepeatEveryMs, while the stylus stays on that part.
constexpr unsigned kRepeatDelayMs = 400;
constexpr unsigned kRepeatEveryMs = 60;
// One timer id serves every window: the repeat timer is always started and killed on the pressed
// window under this id.
constexpr WParam kRepeatTimer = 0x5C01;

// The one press the bar is following (there is one stylus).
struct Press {
  // Null when no press is followed. The hooks compare this with their own window, so stylus
  // messages of other windows pass through untouched.
  HWin window = nullptr;
  Part part = Part::None;
  int grab = 0;           // thumb: stylus y minus the thumb's top at the press
  // Starts at the scroll position at the press, so a lift without any move reports the position
  // the thumb started from.
  int trackPosition = 0;  // thumb: the position under the thumb now
  Point at;               // where the stylus is now (window coordinates)
};

// A function-local static, so one record is shared by every window; a press is ended by assigning
// Press{}.
Press& Pressed() {
  static Press press;
  return press;
}

// All zero and empty rects when the window has no bar; thumb stays empty when there is no range,
// the track is too short or GetScrollInfo fails.
struct Geometry {
  ScrollBarParts parts;
  int trackTop = 0;
  int trackLength = 0;
  int thumbLength = 0;
  int min = 0;
  int maxPosition = 0;  // the highest position the thumb can show
};

// Builds the arrows from the bar rect, then the track between them, then the thumb from the
// window's ScrollInfo. With a non-null positionOverride, the thumb is placed at that position
// instead of the stored one.
Geometry Measure(HWin window, const int* positionOverride) {
  Geometry g;
  const Rect bar = GetVScrollBarRect(window);
  if (bar.Empty()) return g;
  g.parts.bar = bar;
  // An arrow is at most half the bar, so the two arrows never overlap. A 30-pixel bar with a
  // 16-pixel metric gets 15-pixel arrows and an empty track.
  const int arrow = std::min(GetSystemMetrics(kMetricVScrollArrowHeight), bar.Height() / 2);
  g.parts.upArrow = Rect{bar.left, bar.top, bar.right, bar.top + arrow};
  g.parts.downArrow = Rect{bar.left, bar.bottom - arrow, bar.right, bar.bottom};
  g.trackTop = bar.top + arrow;
  g.trackLength = bar.Height() - 2 * arrow;

  ScrollInfo s;
  s.mask = kScrollInfoAll;
  // On failure the arrows exist but there is no thumb, and min and maxPosition stay 0.
  if (!GetScrollInfo(window, kBarVertical, &s)) return g;
  g.min = s.min;
  const long long page = s.page;
  // Computed in 64 bits so a max near the int limit cannot overflow. With min 0, max 99 and page
  // 10: 99 - 9 = 90.
  g.maxPosition = static_cast<int>(std::max<long long>(s.min, static_cast<long long>(s.max) - std::max(0LL, page - 1)));
  const int minimum = std::max(4, GetSystemMetrics(kMetricVThumbHeight));
  // The minimum thumb is at least 4 pixels. There is no thumb without a range, or when the track
  // is shorter than min(minimum, 8).
  if (s.max <= s.min || g.trackLength < std::min(minimum, 8)) return g;
  const long long range = static_cast<long long>(s.max) - s.min + 1;
  // The thumb is the page's share of the track: a 200-pixel track, page 10 and range 100 give 20
  // pixels. Page 0 gets the minimum length.
  long long length = page == 0 ? minimum : g.trackLength * page / range;
  length = std::clamp<long long>(length, std::min(minimum, g.trackLength), g.trackLength);
  g.thumbLength = static_cast<int>(length);
  const int position = positionOverride != nullptr ? *positionOverride : s.position;
  const long long steps = static_cast<long long>(g.maxPosition) - s.min;
  const long long room = g.trackLength - g.thumbLength;
  long long offset = 0;
  // With room 180, steps 90 and position 45, the offset is 180 * 45 / 90 = 90. When steps is 0
  // (the page covers the whole range), the thumb stays at the track's top.
  if (steps > 0) offset = room * (std::clamp<long long>(position, s.min, g.maxPosition) - s.min) / steps;
  const int top = g.trackTop + static_cast<int>(offset);
  g.parts.thumb = Rect{bar.left, top, bar.right, top + g.thumbLength};
  return g;
}

Geometry MeasureShown(HWin window) {
  const Press& p = Pressed();
  // During a thumb drag on this window, the thumb is drawn at the tracked position, so it follows
  // the stylus before the window answers with SetScrollInfo.
  if (p.window == window && p.part == Part::Thumb) return Measure(window, &p.trackPosition);
  return Measure(window, nullptr);
}

// The position whose thumb would start at `thumbTop`, rounded to the nearest.
int PositionAt(const Geometry& g, int thumbTop) {
  // This inverts Measure's offset, rounding by adding room / 2. With room 180, steps 90 and offset
  // 91: (91 * 90 + 90) / 180 = 46, giving min + 46.
  const long long room = g.trackLength - g.thumbLength;
  const long long steps = static_cast<long long>(g.maxPosition) - g.min;
  if (room <= 0 || steps <= 0) return g.min;
  // The clamp pins a drag past either end of the track to min or to maxPosition.
  const long long offset = std::clamp<long long>(thumbTop - g.trackTop, 0, room);
  return static_cast<int>(g.min + (offset * steps + room / 2) / room);
}

void Send(HWin window, std::uint32_t request, int position) {
  // The request goes in the low 16 bits and the position in the high 16 bits; only the position's
  // low 16 bits travel.
  const WParam wParam = (request & 0xFFFFu) | ((static_cast<std::uint32_t>(position) & 0xFFFFu) << 16);
  SendMessage(window, kMsgVScroll, wParam, 0);
}

// The order matters: track colour over the whole bar, then the shaded page area, the arrows and
// the thumb. The separator line comes last so it stays on top.
void PaintBar(HWin window, HDc dc) {
  const Geometry g = MeasureShown(window);
  const ScrollBarParts& parts = g.parts;
  if (parts.bar.Empty()) return;
  const Press& p = Pressed();
  controls::Fill(dc, parts.bar, controls::kTrackColor);
  const Rect track{parts.bar.left, parts.upArrow.bottom, parts.bar.right, parts.downArrow.top};
  // While a page press is held, the track between the arrow and the thumb on the pressed side is
  // shaded.
  if (p.window == window && (p.part == Part::PageUp || p.part == Part::PageDown) && !parts.thumb.Empty()) {
    const Rect lit = p.part == Part::PageUp ? Rect{track.left, track.top, track.right, parts.thumb.top}
                                            : Rect{track.left, parts.thumb.bottom, track.right, track.bottom};
    controls::Fill(dc, lit, controls::kShadowColor);
  }
  const int arrowSize = std::max(2, (parts.bar.Width() - 4) / 2);
  const auto drawArrow = [&](const Rect& r, controls::ArrowDirection direction, bool down) {
    if (r.Empty()) return;
    controls::Fill(dc, r, controls::kFaceColor);
    controls::Edge(dc, r, down);
    Rect inner = r;
    // A pressed arrow gets a pressed edge, and its glyph is moved one pixel right and down.
    if (down) {
      inner.left += 1;
      inner.top += 1;
    }
    controls::Arrow(dc, inner, direction, std::min(arrowSize, r.Height() / 2), controls::kDarkColor);
  };
  drawArrow(parts.upArrow, controls::ArrowDirection::Up, p.window == window && p.part == Part::UpArrow);
  drawArrow(parts.downArrow, controls::ArrowDirection::Down, p.window == window && p.part == Part::DownArrow);
  if (!parts.thumb.Empty()) {
    controls::Fill(dc, parts.thumb, controls::kFaceColor);
    controls::Edge(dc, parts.thumb, false);
  }
  // The line between the client area and the bar.
  controls::Fill(dc, Rect{parts.bar.left, parts.bar.top, parts.bar.left + 1, parts.bar.bottom}, controls::kShadowColor);
}

void PaintHook(HWin window, HDc dc) {
  // The default non-client picture is drawn first, so the bar is painted over it.
  core::PaintDefaultNonClient(window, dc);
  PaintBar(window, dc);
}

// The request of a press on `part` (arrows and track), or -1.
int RequestOf(Part part) {
  // Thumb and None give -1, so they never start the repeat timer.
  switch (part) {
    case Part::UpArrow: return static_cast<int>(kScrollLineUp);
    case Part::DownArrow: return static_cast<int>(kScrollLineDown);
    case Part::PageUp: return static_cast<int>(kScrollPageUp);
    case Part::PageDown: return static_cast<int>(kScrollPageDown);
    default: return -1;
  }
}

// Whether the stylus at `at` is still on the pressed part (the track's part
// ends where the thumb has come to).
bool StillOn(HWin window, Part part, Point at) {
  // Uses the real position, not the tracked one. As the window moves the thumb toward the stylus,
  // a held page press stops once the stylus is no longer between the arrow and the thumb.
  const Geometry g = Measure(window, nullptr);
  switch (part) {
    case Part::UpArrow: return g.parts.upArrow.Contains(at);
    case Part::DownArrow: return g.parts.downArrow.Contains(at);
    case Part::PageUp:
      return g.parts.bar.Contains(at) && !g.parts.thumb.Empty() && at.y < g.parts.thumb.top &&
             at.y >= g.parts.upArrow.bottom;
    case Part::PageDown:
      return g.parts.bar.Contains(at) && !g.parts.thumb.Empty() && at.y >= g.parts.thumb.bottom &&
             at.y < g.parts.downArrow.top;
    default: return false;
  }
}

// This is the timer callback. The first firing, after kRepeatDelayMs, calls SetTimer again under
// the same id with kRepeatEveryMs. While the stylus is off the part, nothing is sent but the timer
// keeps running, so moving back onto the part resumes the repeat.
void Repeat(HWin window, std::uint32_t, WParam, LParam) {
  const Press& p = Pressed();
  const int request = RequestOf(p.part);
  // The timer stops once the press has ended, belongs to another window, or is a thumb drag.
  if (p.window != window || request < 0) {
    KillTimer(window, kRepeatTimer);
    return;
  }
  SetTimer(window, kRepeatTimer, kRepeatEveryMs, Repeat);
  if (StillOn(window, p.part, p.at)) Send(window, static_cast<std::uint32_t>(request), 0);
}

// Returns true when the bar takes the message. A press classifies the part and sends the first
// request. A move drags the thumb. A lift ends the press.
bool StylusHook(HWin window, std::uint32_t message, Point point) {
  Press& p = Pressed();
  if (message == kMsgLButtonDown) {
    if (p.window != nullptr) {
      // A press that never saw its lift (the capture was taken away).
      const HWin old = p.window;
      p = Press{};
      if (IsWindow(old)) RedrawNonClient(old);
    }
    const Geometry g = Measure(window, nullptr);
    // A press outside the bar returns false, so the window handles it.
    if (!g.parts.bar.Contains(point)) return false;
    Part part = Part::None;
    if (g.parts.upArrow.Contains(point)) {
      part = Part::UpArrow;
    } else if (g.parts.downArrow.Contains(point)) {
      part = Part::DownArrow;
    } else if (g.parts.thumb.Empty()) {
      // The press is taken but no record is made, so the later move and lift pass through.
      return true;  // the track of a bar without a range: nothing to do
    } else if (g.parts.thumb.Contains(point)) {
      part = Part::Thumb;
    } else {
      part = point.y < g.parts.thumb.top ? Part::PageUp : Part::PageDown;
    }
    p.window = window;
    p.part = part;
    p.at = point;
    if (RequestOf(part) >= 0) SetTimer(window, kRepeatTimer, kRepeatDelayMs, Repeat);
    if (part == Part::Thumb) {
      ScrollInfo s;
      s.mask = kScrollInfoPosition;
      GetScrollInfo(window, kBarVertical, &s);
      // Keeping the grab offset stops the thumb from jumping so that its top sits under the
      // stylus.
      p.grab = point.y - g.parts.thumb.top;
      p.trackPosition = s.position;
      ScrollInfo track;
      track.mask = kScrollInfoTrackPosition;
      track.trackPosition = s.position;
      // False means no redraw here; the RedrawNonClient call that follows paints the pressed
      // state.
      SetScrollInfo(window, kBarVertical, track, false);
    }
    // The redraw comes before the first request, so the pressed look shows while the window
    // handles that request. Later repeats come from the timer.
    RedrawNonClient(window);
    switch (part) {
      case Part::UpArrow:
        Send(window, kScrollLineUp, 0);
        break;
      case Part::DownArrow:
        Send(window, kScrollLineDown, 0);
        break;
      case Part::PageUp:
        Send(window, kScrollPageUp, 0);
        break;
      case Part::PageDown:
        Send(window, kScrollPageDown, 0);
        break;
      default:
        break;
    }
    // Handling the request may destroy the window. The record is then cleared so it does not keep
    // the dead handle.
    if (!IsWindow(window) && p.window == window) p = Press{};
    return true;
  }

  // Moves and lifts of other windows, and any when no press is followed, return false.
  if (p.window != window) return false;
  // Updated for every message, so Repeat's StillOn test uses the latest point.
  p.at = point;
  if (message == kMsgMouseMove) {
    if (p.part == Part::Thumb) {
      const Geometry g = Measure(window, nullptr);
      const int position = PositionAt(g, point.y - p.grab);
      // Only a change is reported: each kScrollThumbTrack carries a new position. The track
      // position is stored and the bar redrawn before the window hears of it.
      if (position != p.trackPosition) {
        p.trackPosition = position;
        ScrollInfo track;
        track.mask = kScrollInfoTrackPosition;
        track.trackPosition = position;
        SetScrollInfo(window, kBarVertical, track, false);
        RedrawNonClient(window);
        Send(window, kScrollThumbTrack, position);
      }
    }
    return true;
  }
  if (message == kMsgLButtonUp) {
    // The record is copied and reset before any message is sent. The window's handlers then see no
    // press, and the bar paints at the real position.
    const Press ended = p;
    p = Press{};
    KillTimer(window, kRepeatTimer);
    RedrawNonClient(window);
    // kScrollThumbPosition is sent without checking the window, but kScrollEnd is sent only if the
    // window still exists.
    if (ended.part == Part::Thumb) Send(window, kScrollThumbPosition, ended.trackPosition);
    if (IsWindow(window)) Send(window, kScrollEnd, 0);
    return true;
  }
  return false;
}

}  // namespace

void InstallScrollBarHooks() {
  NonClientHooks hooks;
  hooks.paint = PaintHook;
  hooks.stylus = StylusHook;
  SetNonClientHooks(hooks);
}

// During a drag this reports the thumb where it is drawn, at the tracked position.
ScrollBarParts GetScrollBarParts(HWin window) { return MeasureShown(window).parts; }

}  // namespace pf
