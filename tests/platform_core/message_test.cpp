// The message queue: posting and sending, quit, translation, paint synthesis,
// nested modal loops, the idle hook and injected input.
#include <algorithm>
#include <deque>
#include <functional>

#include "platform/message.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "tests/platform_core/core_fixture.h"

namespace core_test {
namespace {

using namespace pf;

using Messages = Core;

TEST_F(Messages, PostedMessagesComeInOrderThenQuitWithItsCode) {
  const HWin w = MakeTop();
  // Pump runs before anything is posted so that whatever creating the window queued cannot come
  // ahead of kMsgUser in the checks below.
  Pump();
  ASSERT_TRUE(PostMessage(w, kMsgUser, 1, 0));
  // The quit is posted second, yet the test expects it only after all three posted messages,
  // including the one posted after it: GetMessage hands it out last, returning 0 and carrying the
  // code in wParam.
  PostQuitMessage(7);
  ASSERT_TRUE(PostMessage(w, kMsgUser + 1, 2, 0));
  ASSERT_TRUE(PostMessage(nullptr, kMsgUser + 2, 3, 0));  // a thread message
  Msg m;
  ASSERT_EQ(GetMessage(&m), 1);
  EXPECT_EQ(m.message, kMsgUser);
  ASSERT_EQ(GetMessage(&m), 1);
  EXPECT_EQ(m.message, kMsgUser + 1);
  ASSERT_EQ(GetMessage(&m), 1);
  EXPECT_EQ(m.window, nullptr);
  EXPECT_EQ(DispatchMessage(m), 0) << "a thread message goes to no window";
  ASSERT_EQ(GetMessage(&m), 0);
  EXPECT_EQ(m.message, kMsgQuit);
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_EQ(QuitCode(), 7);
  // Nothing left, no presenter, no endpoint: nothing can ever arrive.
  EXPECT_EQ(GetMessage(&m), -1);
  EXPECT_FALSE(PeekMessage(&m, true));
}

TEST_F(Messages, SendCallsTheProcedureAtOnce) {
  // The procedure is a capture-less lambda converted to a plain function, so it can reach test
  // state only through statics like this one.
  static HWin seen = nullptr;
  WindowClass wc;
  wc.name = u"Answer";
  wc.procedure = [](HWin h, std::uint32_t m, WParam wp, LParam lp) -> LResult {
    if (m == kMsgUser) {
      seen = h;
      // With wParam 40 and lParam 2 this returns 42, and SendMessage hands that value straight
      // back, which shows the procedure ran during the call.
      return static_cast<LResult>(wp) + lp;
    }
    return DefaultWindowProc(h, m, wp, lp);
  };
  ASSERT_TRUE(RegisterWindowClass(wc));
  const HWin w = CreateWindow(0, u"Answer", u"", 0, 0, 0, 10, 10, nullptr, 0, nullptr, nullptr);
  EXPECT_EQ(SendMessage(w, kMsgUser, 40, 2), 42);
  EXPECT_EQ(seen, w);
  // The unknown message falls through to DefaultWindowProc, which is expected to answer 0.
  EXPECT_EQ(SendMessage(w, 0x7FFF, 0, 0), 0) << "unknown messages give 0";
}

TEST_F(Messages, TranslateTypesCharactersForPrintableKeys) {
  struct Case {
    std::uint32_t key;
    bool shift;
    char16_t want;  // 0: no character
  };
  // kVkA + 25 with shift must give 'Z' and kVk0 + 5 must give '5', so letter and digit keys are
  // taken to be consecutive codes. Return, Back and Escape map to their control characters; arrow
  // and function keys give none.
  const Case cases[] = {
      {kVkA, false, u'a'},         {kVkA + 25, true, u'Z'},    {kVk0 + 5, false, u'5'},
      {kVkSpace, false, u' '},     {kVkReturn, false, u'\r'},  {kVkBack, false, u'\b'},
      {kVkEscape, false, u'\x1B'}, {kVkDown, false, 0},        {kVkF3, false, 0},
  };
  const HWin w = MakeTop();
  Pump();
  for (const Case& c : cases) {
    // Shift is released before Pump runs, yet 'Z' is still expected, so translation must use the
    // shift state as it was when the key was injected.
    if (c.shift) InjectKeyDown(kVkShift);
    InjectKeyDown(c.key);
    if (c.shift) InjectKeyUp(kVkShift);
    // The log is cleared after injecting but before pumping, so only messages produced by this
    // key's processing are examined.
    Log().clear();
    Pump();
    std::vector<char16_t> chars;
    for (const Seen& s : Log()) {
      if (s.message == kMsgChar) chars.push_back(static_cast<char16_t>(s.wParam));
    }
    if (c.want == 0) {
      EXPECT_TRUE(chars.empty()) << c.key;
    } else {
      ASSERT_EQ(chars.size(), 1u) << c.key;
      EXPECT_EQ(chars[0], c.want);
      // The character is the last message logged, and it goes to w, the window made and pumped
      // above.
      EXPECT_EQ(Log().back().window, w);
    }
  }
}

// A key's character comes before input that arrived after the key, but after
// messages posted before it was translated.
TEST_F(Messages, TranslatedCharacterKeepsItsPlaceBeforeLaterInput) {
  const HWin w = MakeTop();
  Pump();
  Log().clear();
  InjectKeyDown(kVkBack);
  InjectChar(u'x');
  InjectKeyDown(kVkA);
  Pump();
  std::vector<std::uint32_t> order;
  for (const Seen& s : Log()) {
    if (s.window == w && (s.message == kMsgChar || s.message == kMsgKeyDown || s.message == kMsgUser)) {
      // Characters are recorded by their code and other messages by their id, so a single vector
      // holds the interleaved order.
      order.push_back(s.message == kMsgChar ? static_cast<std::uint32_t>(s.wParam) : s.message);
    }
  }
  // Back's key-down, then its translated '\b', then the injected 'x', then A's key-down and its
  // 'a'. The translated character lands between its key and the next injected input.
  EXPECT_EQ(order, (std::vector<std::uint32_t>{kMsgKeyDown, u'\b', u'x', kMsgKeyDown, u'a'}));
}

TEST_F(Messages, PaintComesAfterPostedMessagesAndOnlyForShownWindows) {
  ShowWindow(GetTaskBar(), kShowHide);  // it repaints on every activation
  const HWin shown = MakeTop(kStyleVisible, Rect{0, 26, 100, 100}, u"Shown");
  const HWin hidden = MakeTop(0, Rect{0, 26, 100, 100}, u"Hidden");
  Pump();
  // Both windows are invalidated before the post, yet the posted message comes out first: paint is
  // produced only once no posted message is waiting.
  InvalidateRect(shown, nullptr, true);
  InvalidateRect(hidden, nullptr, true);
  PostMessage(shown, kMsgUser, 0, 0);
  Msg m;
  ASSERT_TRUE(PeekMessage(&m, true));
  EXPECT_EQ(m.message, kMsgUser);
  ASSERT_TRUE(PeekMessage(&m, true));
  EXPECT_EQ(m.message, kMsgPaint);
  EXPECT_EQ(m.window, shown);
  ASSERT_TRUE(PeekMessage(&m, true)) << "a paint message stays until the window is validated";
  EXPECT_EQ(m.window, shown);
  // Only dispatching removes the paint. The hidden window's invalid area stays pending, and it is
  // not delivered until the window is shown below.
  DispatchMessage(m);
  EXPECT_FALSE(PeekMessage(&m, true)) << "the hidden window is not painted";
  ShowWindow(hidden, kShowNormal);
  ASSERT_TRUE(PeekMessage(&m, true));
  EXPECT_EQ(m.window, hidden);
}

TEST_F(Messages, AWindowThatIgnoresPaintCannotMakeTheLoopSpin) {
  WindowClass wc;
  wc.name = u"Lazy";
  wc.procedure = [](HWin, std::uint32_t, WParam, LParam) -> LResult { return 0; };
  ASSERT_TRUE(RegisterWindowClass(wc));
  // Pumping before the window exists, and hiding the task bar right after creating it, leaves the
  // lazy window's paint as the first message peeked.
  Pump();
  const HWin w = CreateWindow(0, u"Lazy", u"", kStyleVisible, 0, 26, 50, 50, nullptr, 0, nullptr, nullptr);
  ShowWindow(GetTaskBar(), kShowHide);
  Msg m;
  ASSERT_TRUE(PeekMessage(&m, true));
  ASSERT_EQ(m.message, kMsgPaint);
  // The procedure returns 0 without painting or validating. The test still expects no update area
  // and no further paint after this one dispatch, so dispatching a paint must clear the region
  // itself.
  DispatchMessage(m);
  Rect r;
  EXPECT_FALSE(GetUpdateRect(w, &r));
  EXPECT_FALSE(PeekMessage(&m, true));
}

TEST_F(Messages, ModalLoopEndsWhenDoneAndKeepsOtherWindowsPainting) {
  // These are statics because the capture-less procedure lambda can reach nothing else. They are
  // reset here so repeated runs start from zero.
  static bool done = false;
  static int mainPaints = 0;
  done = false;
  mainPaints = 0;
  WindowClass wc;
  wc.name = u"Main";
  wc.procedure = [](HWin h, std::uint32_t m, WParam wp, LParam lp) -> LResult {
    if (m == kMsgPaint) ++mainPaints;
    if (m == kMsgUser) done = true;
    return DefaultWindowProc(h, m, wp, lp);
  };
  ASSERT_TRUE(RegisterWindowClass(wc));
  const HWin main = CreateWindow(0, u"Main", u"", kStyleVisible, 0, 26, 240, 294, nullptr, 0, nullptr, nullptr);
  Pump();
  // Creating and pumping already painted the window, so the count restarts here. The single paint
  // then expected comes from the invalidation below.
  mainPaints = 0;
  InvalidateRect(main, nullptr, false);
  // Each idle call runs one step. The first posts kMsgUser + 1, which does not end the loop; the
  // second posts kMsgUser, which sets done. That is why exactly two idle calls are expected.
  std::deque<std::function<void()>> script{
      [main] { PostMessage(main, kMsgUser + 1, 0, 0); },
      [main] { PostMessage(main, kMsgUser, 0, 0); },
  };
  int idleCalls = 0;
  SetIdleHandler([&](const IdleRequest&) {
    ++idleCalls;
    if (!script.empty()) {
      script.front()();
      script.pop_front();
    }
  });
  EXPECT_TRUE(RunModalLoop([] { return done; }));
  EXPECT_EQ(mainPaints, 1) << "painting goes on inside the modal loop";
  EXPECT_EQ(idleCalls, 2);
  // The hook is cleared so later tests do not run this one's idle code.
  SetIdleHandler({});
}

TEST_F(Messages, QuitInsideNestedLoopsEndsThemAllWithTheCode) {
  const HWin w = MakeTop();
  Pump();
  int innerResult = -1;
  int middleIdle = 0;
  // The first time any loop waits, this posts a quit with code 3.
  SetIdleHandler([&](const IdleRequest&) {
    ++middleIdle;
    PostQuitMessage(3);
  });
  // Two nested loops inside an outer GetMessage loop.
  const bool outer = RunModalLoop([&] {
    // The outer loop's condition starts the inner loop once. The inner loop waits, the idle hook
    // posts the quit, and the inner loop returns false. The outer loop then sees the quit without
    // waiting again, which is why middleIdle stays 1.
    if (innerResult < 0) innerResult = RunModalLoop([] { return false; }) ? 1 : 0;
    return false;
  });
  EXPECT_FALSE(outer);
  EXPECT_EQ(innerResult, 0);
  EXPECT_EQ(middleIdle, 1) << "the quit passed up without waiting again";
  SetIdleHandler({});
  Msg m;
  // Although both loops have already consumed the quit, it is still expected here with code 3, so
  // ending a loop on quit must leave the quit for the enclosing GetMessage.
  ASSERT_EQ(GetMessage(&m), 0) << "the outermost loop sees the quit too";
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_EQ(QuitCode(), 3);
  (void)w;
}

TEST_F(Messages, ANestedLoopEndedWhileWaitingEndsWithoutAnotherMessage) {
  // The idle hook stands for whatever runs while the loop waits (a script's
  // command, a test): it ends the loop by its flag alone, posting nothing.
  bool done = false;
  int idleCalls = 0;
  SetIdleHandler([&](const IdleRequest&) {
    // The first idle call only sets the flag. The loop must recheck its condition after the hook
    // returns; if it waited for a message instead, the second call would post a quit and the
    // expectations would fail.
    if (++idleCalls == 1) {
      done = true;
    } else {
      PostQuitMessage(1);  // the loop missed it: end the test instead of hanging
    }
  });
  EXPECT_TRUE(RunModalLoop([&] { return done; }));
  EXPECT_EQ(idleCalls, 1);
  SetIdleHandler({});
  Msg m;
  // With one idle call, no quit was ever posted, so none may be queued now.
  EXPECT_FALSE(PeekMessage(&m, true) && m.message == kMsgQuit);
}

TEST_F(Messages, WhatWasPostedWhileThePlatformWasStoppedNeverReachesTheNextStart) {
  // Messages posted between stop and start are expected to be discarded. The loop below dispatches
  // whatever starting queued and checks that neither the quit nor kMsgUser is among it.
  StopPlatform();
  PostQuitMessage(9);  // e.g. a shut-down that ran after the stop
  PostMessage(nullptr, kMsgUser, 0, 0);
  ASSERT_TRUE(StartPlatform());
  Msg m;
  while (PeekMessage(&m, true)) {
    EXPECT_NE(m.message, kMsgQuit);
    EXPECT_NE(m.message, kMsgUser);
    DispatchMessage(m);
  }
}

TEST_F(Messages, NoAcceleratorsAreDefined) {
  const HAccel table = LoadAccelerators(nullptr, 3);
  // No table exists, so loading gives null, and translating with a null table returns 0, leaving
  // the key for normal dispatch.
  EXPECT_EQ(table, nullptr);
  const Msg key{nullptr, kMsgKeyDown, kVkF3, 1};
  EXPECT_EQ(TranslateAccelerator(nullptr, table, key), 0);
}

TEST_F(Messages, StylusGoesToTheWindowUnderItWithCaptureWhilePressed) {
  const HWin back = MakeTop(kStyleVisible, Rect{0, 26, 240, 320}, u"Back");
  const HWin child = MakeChild(back, Rect{10, 10, 60, 60}, 1);
  const HWin front = MakeTop(kStyleVisible, Rect{100, 100, 200, 200}, u"Front");
  Pump();
  ASSERT_EQ(GetActiveWindow(), front);
  Log().clear();
  InjectStylusDown(20, 50);  // child of the back window, at client (10, 14)
  InjectStylusMove(-5, 30);  // outside: still the child, coordinates wrap
  InjectStylusUp(-5, 30);
  InjectStylusMove(150, 150);  // no capture now: the window under it, the back one, now on top
  Pump();
  const auto log = Interesting();
  std::vector<Seen> stylus;
  for (const Seen& s : log) {
    if (s.message >= kMsgMouseMove && s.message <= kMsgLButtonUp) stylus.push_back(s);
  }
  ASSERT_EQ(stylus.size(), 4u);
  EXPECT_EQ(stylus[0].window, child);
  EXPECT_EQ(stylus[0].message, kMsgLButtonDown);
  // lParam packs x in the low 16 bits and y in the high 16. The back window's client area starts
  // at (0, 26) and the child at (10, 10) inside it, so screen (20, 50) becomes child client (20 -
  // 10, 50 - 26 - 10) = (10, 14).
  EXPECT_EQ(stylus[0].lParam, 10 | (14 << 16));
  EXPECT_EQ(stylus[1].window, child);
  // Screen x -5 minus the child's x of 10 gives -15, which is kept as its low 16 bits.
  EXPECT_EQ(stylus[1].lParam & 0xFFFF, (-15) & 0xFFFF);
  EXPECT_EQ(stylus[2].message, kMsgLButtonUp);
  EXPECT_EQ(stylus[3].window, back);
  EXPECT_EQ(stylus[3].message, kMsgMouseMove);
  // Screen (150, 150) in the back window's client area is (150 - 0, 150 - 26) = (150, 124).
  EXPECT_EQ(stylus[3].lParam, 150 | (124 << 16));
  EXPECT_EQ(GetActiveWindow(), back) << "a tap activates";
  const auto activation = std::find_if(log.begin(), log.end(), [back](const Seen& s) {
    return s.window == back && s.message == kMsgActivate;
  });
  ASSERT_NE(activation, log.end());
  // The low word of the activation's wParam says the activation came from a click.
  EXPECT_EQ(activation->wParam & 0xFFFF, kActivateClick);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Messages, StylusSkipsTransparentAndDisabledWindows) {
  WindowClass glass;
  glass.name = u"Glass";
  glass.procedure = [](HWin h, std::uint32_t m, WParam wp, LParam lp) -> LResult {
    // Answering kHitTransparent makes hit testing pass over this window to what lies beneath it.
    if (m == kMsgNcHitTest) return kHitTransparent;
    Log().push_back(Seen{h, m, wp, lp});
    return DefaultWindowProc(h, m, wp, lp);
  };
  ASSERT_TRUE(RegisterWindowClass(glass));
  const HWin dialog = MakeTop(kStyleVisible, Rect{0, 26, 240, 320}, u"Dialog");
  const HWin picture =
      CreateWindow(0, u"Glass", u"", kStyleChild | kStyleVisible, 10, 10, 100, 50, dialog, 0, nullptr, nullptr);
  ASSERT_NE(picture, nullptr);
  Pump();
  Log().clear();
  InjectStylusDown(20, 40);
  InjectStylusUp(20, 40);
  Pump();
  auto log = Interesting();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0].window, dialog) << "the picture lets the tap through to the dialog";
  // Screen (20, 40) in the dialog's client area, whose top is at 26, is (20, 14).
  EXPECT_EQ(log[0].lParam, 20 | (14 << 16)) << "in the dialog's coordinates";

  const HWin box = MakeTop(kStyleVisible, Rect{50, 100, 150, 150}, u"Box", dialog);
  // With the dialog disabled, the tap at (5, 200) falls outside the box and inside the dialog. It
  // must not reach the dialog, while the box becomes active and gets the key.
  EnableWindow(dialog, false);
  Pump();
  Log().clear();
  InjectStylusDown(5, 200);
  InjectStylusUp(5, 200);
  InjectKeyDown(kVkReturn);
  Pump();
  log = Interesting();
  for (const Seen& s : log) EXPECT_NE(s.window, dialog) << std::hex << s.message;
  EXPECT_EQ(GetActiveWindow(), box);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0].window, box);
  EXPECT_EQ(log[0].message, kMsgKeyDown) << "keys go to the focus";
}

TEST_F(Messages, InjectedCloseAndCharactersReachTheActiveWindow) {
  const HWin w = MakeTop();
  Pump();
  Log().clear();
  // The injected character and the close are expected in injection order, ahead of anything the
  // close causes.
  InjectChar(u'\u05D0');
  ASSERT_TRUE(InjectClose());
  Pump();
  const auto log = Interesting();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0].message, kMsgChar);
  EXPECT_EQ(log[0].wParam, 0x05D0u);
  EXPECT_EQ(log[1].message, kMsgClose);
  EXPECT_FALSE(IsWindow(w)) << "the default procedure destroys on close";
  // After the active window is destroyed, InjectClose has no target and reports failure.
  EXPECT_FALSE(InjectClose()) << "no window left to close";
}

}  // namespace
}  // namespace core_test

namespace core_test {
namespace {

using namespace pf;

using NonClient = Core;

TEST_F(NonClient, CaptionOkButtonAndScrollBarTaps) {
  const HWin dialog = MakeTop(kStyleVisible | kStyleCaption | kStyleVScroll, Rect{0, 26, 240, 320}, u"Choose",
                              nullptr, kExStyleCaptionOkButton);
  Pump();
  Rect window;
  ASSERT_TRUE(GetWindowRect(dialog, &window));
  // The OK button sits at the right end of the caption.
  const int captionMiddle = window.top + 2 + 13;
  Log().clear();
  // The tap is 14 pixels in from the window's right edge at captionMiddle, where the OK button is
  // expected. It produces a kMsgCommand with kIdOk.
  InjectStylusDown(window.right - 14, captionMiddle);
  InjectStylusUp(window.right - 14, captionMiddle);
  Pump();
  auto log = Interesting(dialog);
  const auto command = std::find_if(log.begin(), log.end(), [](const Seen& s) { return s.message == kMsgCommand; });
  ASSERT_NE(command, log.end());
  EXPECT_EQ(command->wParam, static_cast<WParam>(kIdOk));
  // The caption lies outside the client area, so the first message logged is the non-client
  // button-down.
  EXPECT_EQ(log.front().message, kMsgNcLButtonDown);

  // With hooks installed, taps on the bar go to them in window coordinates.
  static std::vector<std::pair<std::uint32_t, Point>> taken;
  taken.clear();
  NonClientHooks hooks;
  hooks.stylus = [](HWin, std::uint32_t m, Point p) {
    taken.emplace_back(m, p);
    return true;
  };
  SetNonClientHooks(hooks);
  const Rect bar = GetVScrollBarRect(dialog);
  ASSERT_FALSE(bar.Empty());
  // The bar rectangle is in window coordinates, so the window's screen origin is added to tap it.
  // The hook receives bar.left + 3 and bar.top + 40 back.
  InjectStylusDown(window.left + bar.left + 3, window.top + bar.top + 40);
  InjectStylusMove(window.left + bar.left + 3, window.top + bar.top + 60);
  // The release is far outside the bar. Capture still routes it to the hook, and the capture ends
  // afterwards.
  InjectStylusUp(20, 300);  // released elsewhere: still the bar's (capture)
  Pump();
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[0].first, kMsgLButtonDown);
  EXPECT_EQ(taken[0].second.x, bar.left + 3);
  EXPECT_EQ(taken[0].second.y, bar.top + 40);
  EXPECT_EQ(taken[1].first, kMsgMouseMove);
  EXPECT_EQ(taken[2].first, kMsgLButtonUp);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Messages, TheHelpKeyAsksTheActiveWindowForHelp) {
  const HWin top = MakeTop();
  const HWin child = CreateWindow(0, u"Rec", u"", kStyleChild | kStyleVisible, 0, 0, 10, 10, top, 1, nullptr,
                                  nullptr);
  SetFocus(child);
  Pump();
  Log().clear();
  InjectKeyDown(kVkF1);
  Pump();
  const auto log = Interesting();
  ASSERT_FALSE(log.empty());
  // The focus is on the child, yet the help request goes to the top window.
  EXPECT_EQ(log[0].window, top);
  EXPECT_EQ(log[0].message, kMsgHelp);
}

}  // namespace
}  // namespace core_test
