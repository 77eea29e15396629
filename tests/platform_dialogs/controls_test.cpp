// The static and button controls: pictures, text alignment, taps through a
// picture, radio groups, clicks and the owner-drawn button's draw request.
#include <string>
#include <vector>

#include "platform/controls/button.h"
#include "platform/controls/standard.h"
#include "platform/controls/static.h"
#include "platform/dialog.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/window.h"
#include "tests/platform_dialogs/dialog_fixture.h"

namespace dialog_test {
namespace {

using namespace pf;

// The first and last dark columns of a picture (-1 when none).
std::pair<int, int> InkColumns(const std::vector<std::string>& rows) {
  int first = -1;
  int last = -1;
  for (const std::string& row : rows) {
    for (int x = 0; x < static_cast<int>(row.size()); ++x) {
      if (row[static_cast<std::size_t>(x)] != '#') continue;
      if (first < 0 || x < first) first = x;
      if (x > last) last = x;
    }
  }
  return {first, last};
}

Rect ScreenRectOf(HWin window) {
  Rect r;
  GetWindowRect(window, &r);
  return r;
}

TEST_F(Dialogs, StaticTextAlignsAndStripsItsMnemonicMark) {
  const HWin dialog = CreateDialogFromTemplate(Template(kEveryControl), nullptr, RecordingDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, kShow);
  // "Centre" (6 letters of 6 pixels in the test font at 11 pixels: 36 wide)
  // in a 204-pixel control: centred, its ink from 84 to 84 + 36 - 2.
  const Rect centre = ScreenRectOf(GetDialogItem(dialog, 102));
  EXPECT_EQ(centre.Width(), 204);
  const auto [cFirst, cLast] = InkColumns(Picture(centre));
  EXPECT_EQ(cFirst, 84);
  EXPECT_EQ(cLast, 84 + 36 - 2);
  // "Right & left" kept whole with no-prefix, right-aligned: its last ink
  // column is one pixel short of the right edge.
  const Rect right = ScreenRectOf(GetDialogItem(dialog, 103));
  const auto [rFirst, rLast] = InkColumns(Picture(right));
  EXPECT_EQ(rLast, right.Width() - 2);
  // 12 characters, the '&' among them: R i g h t ' ' & ' ' l e f t; i, l and
  // the spaces narrow (3): 8 * 6 + 4 * 3 = 60.
  EXPECT_EQ(rLast - rFirst + 2, 60);
  // "Corvella &Reader" drops the '&': left-aligned from column 0, 15
  // characters (l, l and the space narrow): 12 * 6 + 3 * 3 = 81 wide.
  const Rect label = ScreenRectOf(GetDialogItem(dialog, kLabel));
  const auto [lFirst, lLast] = InkColumns(Picture(label));
  EXPECT_EQ(lFirst, 0);
  EXPECT_EQ(lLast + 2, 81);
  DestroyWindow(dialog);
}

TEST_F(Dialogs, StaticPictureShowsItsBitmapAndLetsTapsThrough) {
  Rec().initResult = 1;
  std::vector<std::string> picture;
  LParam tapAt = 0;
  Script({[&] {
    const HWin dialog = GetOpenDialog();
    const HWin image = GetDialogItem(dialog, kImage);
    picture = Picture(ScreenRectOf(image));
    // A tap on the picture reaches the dialog in its client coordinates.
    Point p{3, 4};
    ClientToScreen(image, &p);
    Tap(p.x, p.y);
    Point expected{3, 4};
    ClientToScreen(image, &expected);
    ScreenToClient(dialog, &expected);
    tapAt = static_cast<LParam>(expected.x | (expected.y << 16));
  },
          [] { Key(kVkEscape); }});
  RunDialog(kEveryControl, nullptr, RecordingDialogProc, 0);
  ASSERT_EQ(picture.size(), 10u);
  for (const std::string& row : picture) EXPECT_EQ(row, "##########..........");
  const std::vector<Seen> downs = Rec().Of(kMsgLButtonDown);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].lParam, tapAt);
}

TEST_F(Dialogs, StaticPictureOfAMissingBitmapIsEmptyAndSetImageReplacesIt) {
  ASSERT_TRUE(EnsureStandardControlClasses());
  const HWin owner = MakeOwner();
  const HWin missing = CreateWindow(0, kClassStatic, u"#999", kStyleChild | kStyleVisible | kStaticBitmap, 5, 5, 30,
                                    30, owner, 1, nullptr, nullptr);
  ASSERT_NE(missing, nullptr);  // the class is registered by the dialog code or here
  EXPECT_EQ(SendMessage(missing, kMsgStaticGetImage, kImageBitmap, 0), 0);
  const HBitmap mine = CreateCompatibleBitmap(nullptr, 7, 9);
  EXPECT_EQ(SendMessage(missing, kMsgStaticSetImage, kImageBitmap, reinterpret_cast<LParam>(mine)), 0);
  EXPECT_EQ(ScreenRectOf(missing).Width(), 7);
  EXPECT_EQ(ScreenRectOf(missing).Height(), 9);
  // The caller's bitmap comes back to the caller, never deleted by the control.
  EXPECT_EQ(SendMessage(missing, kMsgStaticSetImage, kImageBitmap, 0), reinterpret_cast<LResult>(mine));
  DestroyWindow(missing);
  EXPECT_EQ(GetObjectKind(mine), ObjectKind::Bitmap);
  DeleteObject(mine);
}

TEST_F(Dialogs, RadioTapsCheckWithinTheirGroupOnly) {
  std::vector<unsigned> states;
  const auto snapshot = [&] {
    const HWin d = GetOpenDialog();
    for (int id : {kRadioA, kRadioB, kRadioC, kRadioD}) states.push_back(IsDialogButtonChecked(d, id));
  };
  const auto tapOn = [](int id) {
    const HWin control = GetDialogItem(GetOpenDialog(), id);
    const Point p = OnScreen(control, 3, 5);
    Tap(p.x, p.y);
  };
  Script({[&] { tapOn(kRadioB); }, [&] { tapOn(kRadioC); }, [&] { snapshot(); tapOn(kRadioA); },
          [&] { snapshot(); Key(kVkEscape); }});
  RunDialog(kEveryControl, nullptr, RecordingDialogProc, 0);
  EXPECT_EQ(states, (std::vector<unsigned>{0, 1, 1, 0, 1, 0, 1, 0}));
  // Each tap told the dialog once.
  EXPECT_EQ(Rec().Commands(), (std::vector<int>{kRadioB, kRadioC, kRadioA, kIdCancel}));
}

TEST_F(Dialogs, PushButtonClicksOnlyWhenReleasedOnIt) {
  Script({[] {
    const HWin push = GetDialogItem(GetOpenDialog(), kPush);
    const Point in = OnScreen(push, 5, 5);
    const Point out = OnScreen(push, 5, 60);
    // Pressed and slid off: nothing. Pressed and released on it: a click.
    InjectStylusDown(in.x, in.y);
    InjectStylusMove(out.x, out.y);
    InjectStylusUp(out.x, out.y);
    Tap(in.x, in.y);
  },
          [] {
            // Space on the focused button clicks it too; the disabled one takes nothing.
            const HWin dialog = GetOpenDialog();
            SetFocus(GetDialogItem(dialog, kPush));
            Key(kVkSpace);
            const Point off = OnScreen(GetDialogItem(dialog, kDisabled), 5, 5);
            Tap(off.x, off.y);
          },
          [] { Key(kVkEscape); }});
  RunDialog(kEveryControl, nullptr, RecordingDialogProc, 0);
  EXPECT_EQ(Rec().Commands(), (std::vector<int>{kPush, kPush, kIdCancel}));
}

TEST_F(Dialogs, OwnerDrawnButtonAsksItsDialogToDrawIt) {
  struct Drawn {
    DrawItemInfo info;
    ColorRef pixel = 0;
  };
  static std::vector<Drawn> drawn;
  drawn.clear();
  const DialogProc proc = [](HWin dialog, std::uint32_t message, WParam wParam, LParam lParam) -> LResult {
    if (message == kMsgDrawItem) {
      const auto* item = reinterpret_cast<const DrawItemInfo*>(lParam);
      EXPECT_EQ(wParam, static_cast<WParam>(kLink));
      // Draw as the about box does: blue text, transparent, at x 1.
      SetTextColor(item->dc, Rgb(0, 0, 255));
      SetBkMode(item->dc, BkMode::Transparent);
      SetBkColor(item->dc, Rgb(255, 255, 255));
      TextOut(item->dc, 1, 0, u"example.org");
      drawn.push_back(Drawn{*item, GetPixel(item->dc, 2, 5)});
      return 0;
    }
    return RecordingDialogProc(dialog, message, wParam, lParam);
  };
  std::vector<std::string> row;
  Script({[&] {
    const HWin link = GetDialogItem(GetOpenDialog(), kLink);
    const Rect r = ScreenRectOf(link);
    row = Picture(Rect{r.left, r.top + 5, r.left + 12, r.top + 6});
    const Point p = OnScreen(link, 50, 5);
    InjectStylusDown(p.x, p.y);
  },
          [] {
            const Point p = OnScreen(GetDialogItem(GetOpenDialog(), kLink), 50, 5);
            InjectStylusUp(p.x, p.y);
          },
          [] { Key(kVkEscape); }});
  RunDialog(kEveryControl, nullptr, proc, 0);
  ASSERT_GE(drawn.size(), 2u);
  const DrawItemInfo& first = drawn.front().info;
  EXPECT_EQ(first.controlType, kOwnerDrawButton);
  EXPECT_EQ(first.controlId, static_cast<unsigned>(kLink));
  EXPECT_EQ(first.itemAction, kOwnerDrawEntire);
  EXPECT_EQ(first.rect.left, 0);
  EXPECT_EQ(first.rect.top, 0);
  EXPECT_EQ(first.rect.right, 150);   // 100 * 6 / 4
  EXPECT_EQ(first.rect.bottom, 16);   // 10 * 13 / 8
  EXPECT_EQ(first.itemState & kOwnerDrawSelected, 0u);
  EXPECT_EQ(drawn.front().pixel, Rgb(0, 0, 255));
  // While pressed it is drawn selected.
  bool sawSelected = false;
  for (const Drawn& d : drawn) sawSelected = sawSelected || (d.info.itemState & kOwnerDrawSelected) != 0;
  EXPECT_TRUE(sawSelected);
  // On the screen: the 'e' of the link in blue ('o') from column 1, white
  // before it.
  ASSERT_EQ(row.size(), 1u);
  EXPECT_EQ(row[0].substr(0, 3), ".oo");
  EXPECT_EQ(Rec().Commands(), (std::vector<int>{kLink, kIdCancel}));
}

TEST_F(Dialogs, EveryControlKindDrawsItsPicture) {
  // One dialog with each control, with radio B and D checked and the focus on
  // Push: the golden rows below are the test font's exact picture.
  std::vector<std::string> radioRow;
  std::vector<std::string> pushRows;
  Script({[&] {
    const HWin d = GetOpenDialog();
    CheckRadioButton(d, kRadioA, kRadioB, kRadioB);
    SetFocus(GetDialogItem(d, kPush));
    SaveScreen("every_control");
    // Radio A (unchecked) and B (checked): the middle row of each circle.
    const Rect a = ScreenRectOf(GetDialogItem(d, kRadioA));
    const Rect b = ScreenRectOf(GetDialogItem(d, kRadioB));
    radioRow = Picture(Rect{a.left, a.top + a.Height() / 2, a.left + 14, a.top + a.Height() / 2 + 1});
    const auto checked = Picture(Rect{b.left, b.top + b.Height() / 2, b.left + 14, b.top + b.Height() / 2 + 1});
    radioRow.push_back(checked[0]);
    // Push focused: a frame two pixels thick, grey face inside.
    const Rect p = ScreenRectOf(GetDialogItem(d, kPush));
    pushRows = Picture(Rect{p.left, p.top, p.left + 4, p.top + 4});
    Key(kVkEscape);
  }});
  RunDialog(kEveryControl, nullptr, RecordingDialogProc, 0);
  ASSERT_EQ(radioRow.size(), 2u);
  EXPECT_EQ(radioRow[0], "#..........#..");  // a ring: dark at both ends only
  EXPECT_EQ(radioRow[1], "#..######..#..");  // the dot inside, centred
  EXPECT_EQ(pushRows, (std::vector<std::string>{"####", "####", "##oo", "##oo"}));
}

}  // namespace
}  // namespace dialog_test
