// The list box: sorting, finding and selecting by prefix, the selection
// notices of the stylus and keys, and scrolling with the bar and the wheel.
// With the test font every item is 16 pixels high.
#include "platform/controls/listbox.h"

#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/message.h"
#include "platform/window.h"
#include "tests/platform_controls/controls_fixture.h"

namespace controls_test {
namespace {

constexpr int kListId = 1001;
constexpr std::uint32_t kFaceListStyle = pf::kStyleChild | pf::kStyleVisible | pf::kStyleBorder | pf::kStyleVScroll |
                                         pf::kStyleTabStop | pf::kStyleGroup | pf::kListStyleSort |
                                         pf::kListStyleNotify | pf::kListStyleNoIntegralHeight;

// At (10, 10) of the parent; with the border the client area is 98 x 82
// (five whole items and a part) at screen (11, 37).
pf::HWin MakeList(pf::HWin parent, std::uint32_t style) {
  EXPECT_TRUE(pf::EnsureListBoxClass());
  return pf::CreateWindow(0, pf::kClassListBox, u"", style, 10, 10, 100 + 13, 84, parent, kListId, nullptr,
                          nullptr);
}

pf::LResult Add(pf::HWin list, std::u16string_view text) {
  const std::u16string copy(text);
  return pf::SendMessage(list, pf::kListAddString, 0, reinterpret_cast<pf::LParam>(copy.c_str()));
}

pf::LResult Call(pf::HWin list, std::uint32_t message, int index, std::u16string_view text) {
  const std::u16string copy(text);
  return pf::SendMessage(list, message, static_cast<pf::WParam>(static_cast<std::uint32_t>(index)),
                         reinterpret_cast<pf::LParam>(copy.c_str()));
}

pf::LResult Call(pf::HWin list, std::uint32_t message, int index = 0) {
  return pf::SendMessage(list, message, static_cast<pf::WParam>(static_cast<std::uint32_t>(index)), 0);
}

std::vector<std::u16string> Items(pf::HWin list) {
  std::vector<std::u16string> items;
  const int n = static_cast<int>(Call(list, pf::kListGetCount));
  for (int i = 0; i < n; ++i) items.push_back(pf::ListBoxGetItemText(list, i));
  return items;
}

int SelChanges() {
  int n = 0;
  for (const Seen& s : Received(pf::kMsgCommand)) {
    if ((s.wParam & 0xFFFF) == kListId && (s.wParam >> 16) == pf::kListNotifySelChange) ++n;
  }
  return n;
}

void Press(std::uint32_t key) {
  pf::InjectKeyDown(key);
  pf::InjectKeyUp(key);
  Pump();
}

using Texts = std::vector<std::u16string>;

TEST_F(Controls, ListBoxSortsWithoutRegardToCaseOrKeepsTheOrderGiven) {
  const pf::HWin parent = MakeWindow();
  const pf::HWin sorted = MakeList(parent, kFaceListStyle);
  EXPECT_EQ(Add(sorted, u"Tahoma"), 0);
  EXPECT_EQ(Add(sorted, u"arial"), 0);
  EXPECT_EQ(Add(sorted, u"David CLM"), 1);
  EXPECT_EQ(Add(sorted, u"Arial Black"), 1);
  EXPECT_EQ(Add(sorted, u"\u00C9cole"), 4);  // a folded Latin-1 capital sorts after ASCII letters
  EXPECT_EQ(Items(sorted), (Texts{u"arial", u"Arial Black", u"David CLM", u"Tahoma", u"\u00C9cole"}));

  // The size list: unsorted, a size below 10 first, then the table.
  const pf::HWin sizes = MakeList(parent, kFaceListStyle & ~pf::kListStyleSort);
  for (const char16_t* s : {u"8", u"10", u"11", u"12", u"72"}) Add(sizes, s);
  EXPECT_EQ(Call(sizes, pf::kListInsertString, 1, u"9"), 1);
  EXPECT_EQ(Call(sizes, pf::kListInsertString, -1, u"80"), 6);
  EXPECT_EQ(Call(sizes, pf::kListInsertString, 9, u"x"), pf::kListError);
  EXPECT_EQ(Items(sizes), (Texts{u"8", u"9", u"10", u"11", u"12", u"72", u"80"}));
  // Exact finding does not take "10" for "1"; a size that is not listed
  // finds nothing and leaves the list without a selection.
  EXPECT_EQ(Call(sizes, pf::kListFindStringExact, -1, u"1"), pf::kListError);
  EXPECT_EQ(Call(sizes, pf::kListFindStringExact, -1, u"72"), 5);
  EXPECT_EQ(Call(sizes, pf::kListSetCurSel, -1), pf::kListError);
  EXPECT_EQ(Call(sizes, pf::kListGetCurSel), pf::kListError);

  // Deleting shifts the selection with its item, or drops it.
  Call(sizes, pf::kListSetCurSel, 4);
  EXPECT_EQ(Call(sizes, pf::kListDeleteString, 0), 6);
  EXPECT_EQ(Call(sizes, pf::kListGetCurSel), 3);
  EXPECT_EQ(Call(sizes, pf::kListDeleteString, 3), 5);
  EXPECT_EQ(Call(sizes, pf::kListGetCurSel), pf::kListError);
  EXPECT_EQ(Call(sizes, pf::kListDeleteString, 5), pf::kListError);
  Call(sizes, pf::kListResetContent);
  EXPECT_EQ(Call(sizes, pf::kListGetCount), 0);
}

TEST_F(Controls, ListBoxSelectsByPrefixAndAnswersBadIndicesWithAnError) {
  const pf::HWin parent = MakeWindow();
  const pf::HWin list = MakeList(parent, kFaceListStyle);
  for (const char16_t* s : {u"David", u"Dejavu Sans", u"Frank Ruehl", u"dejavu serif", u"Miriam"}) Add(list, s);
  ClearLog();
  struct Case {
    int after;
    std::u16string prefix;
    pf::LResult found;
  };
  const Case cases[] = {
      {-1, u"dej", 1},          // the first match, without regard to case
      {1, u"DEJ", 2},           // after the one given
      {2, u"dej", 1},           // wrapping around
      {-1, u"", 0},             // an empty prefix matches every item
      {-1, u"Arial", pf::kListError},
      {-1, u"Dejavu Sans Mono", pf::kListError},  // longer than every item
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.prefix.begin(), c.prefix.end()));
    EXPECT_EQ(Call(list, pf::kListFindString, c.after, c.prefix), c.found);
  }
  EXPECT_EQ(Call(list, pf::kListSelectString, -1, u"fr"), 3);
  EXPECT_EQ(pf::ListBoxGetItemText(list, 3), u"Frank Ruehl");
  EXPECT_EQ(Call(list, pf::kListSelectString, -1, u"Arial"), pf::kListError);
  EXPECT_EQ(Call(list, pf::kListGetCurSel), 3);  // a failed search keeps the selection
  EXPECT_EQ(Call(list, pf::kListFindStringExact, -1, u"DEJAVU SERIF"), 2);
  EXPECT_EQ(SelChanges(), 0);  // the program's own selections raise no notices

  EXPECT_EQ(Call(list, pf::kListGetTextLen, 3), 11);
  EXPECT_EQ(Call(list, pf::kListGetTextLen, 5), pf::kListError);
  EXPECT_EQ(Call(list, pf::kListGetText, -1, u"xxxx"), pf::kListError);
  EXPECT_EQ(pf::ListBoxGetItemText(list, 99), u"");
  EXPECT_EQ(pf::SendMessage(list, pf::kListSetItemData, 2, 4242), 0);
  EXPECT_EQ(Call(list, pf::kListGetItemData, 2), 4242);
  EXPECT_EQ(Call(list, pf::kListGetItemData, 7), pf::kListError);
  EXPECT_EQ(Call(list, pf::kListSetTopIndex, 7), pf::kListError);
  EXPECT_EQ(pf::SendMessage(list, pf::kMsgGetDialogCode, 0, 0),
            static_cast<pf::LResult>(pf::kDlgCodeWantArrows | pf::kDlgCodeWantChars));
}

TEST_F(Controls, ListBoxKeysAndStylusMoveTheSelectionAndNotify) {
  const pf::HWin parent = MakeWindow();
  const pf::HWin list = MakeList(parent, kFaceListStyle);
  for (int i = 0; i < 20; ++i) {
    const std::u16string name = u"item " + std::u16string(1, static_cast<char16_t>(u'A' + i));
    Add(list, name);
  }
  pf::SetFocus(list);
  Pump();
  ClearLog();
  struct Step {
    std::uint32_t key;
    int selected;
    int top;
    int notices;  // so far
  };
  // A page is five whole items.
  const Step steps[] = {
      {pf::kVkDown, 0, 0, 1},   // from no selection: the first item
      {pf::kVkUp, 0, 0, 1},     // already at the first: no notice
      {pf::kVkNext, 4, 0, 2},   // a page less one
      {pf::kVkNext, 8, 4, 3},   // scrolled so that it is the last whole item
      {pf::kVkEnd, 19, 15, 4},
      {pf::kVkEnd, 19, 15, 4},
      {pf::kVkPrior, 15, 15, 5},
      {pf::kVkHome, 0, 0, 6},
      {pf::kVkRight, 1, 0, 7},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.selected);
    Press(s.key);
    EXPECT_EQ(Call(list, pf::kListGetCurSel), s.selected);
    EXPECT_EQ(Call(list, pf::kListGetTopIndex), s.top);
    EXPECT_EQ(SelChanges(), s.notices);
  }
  // A typed letter selects the next item beginning with it.
  pf::InjectChar(u'I');
  Pump();
  EXPECT_EQ(Call(list, pf::kListGetCurSel), 2);
  EXPECT_EQ(SelChanges(), 8);

  // The stylus: a tap on the fourth row (client y 48..63) selects item 3.
  ClearLog();
  Tap(11 + 20, 37 + 50);
  Pump();
  EXPECT_EQ(Call(list, pf::kListGetCurSel), 3);
  EXPECT_EQ(SelChanges(), 1);
  // Dragging below the bottom edge scrolls on one item at a time.
  pf::InjectStylusDown(11 + 20, 37 + 70);
  pf::InjectStylusMove(11 + 20, 37 + 90);
  pf::InjectStylusMove(11 + 20, 37 + 91);
  pf::InjectStylusUp(11 + 20, 37 + 91);
  Pump();
  EXPECT_EQ(Call(list, pf::kListGetCurSel), 6);
  EXPECT_EQ(Call(list, pf::kListGetTopIndex), 2);

  // Without the notify style the same moves say nothing.
  const pf::HWin quiet = MakeList(parent, kFaceListStyle & ~pf::kListStyleNotify);
  Add(quiet, u"a");
  Add(quiet, u"b");
  pf::SetFocus(quiet);
  ClearLog();
  Press(pf::kVkDown);
  Press(pf::kVkDown);
  EXPECT_EQ(Call(quiet, pf::kListGetCurSel), 1);
  EXPECT_EQ(SelChanges(), 0);
}

TEST_F(Controls, ListBoxScrollsWithItsBarAndTheWheel) {
  const pf::HWin parent = MakeWindow();
  const pf::HWin list = MakeList(parent, kFaceListStyle);
  pf::ScrollInfo bar;
  ASSERT_TRUE(pf::GetScrollInfo(list, pf::kBarVertical, &bar));
  EXPECT_EQ(bar.max, 0);  // nothing to scroll yet
  for (int i = 0; i < 20; ++i) Add(list, std::u16string(1, static_cast<char16_t>(u'a' + i)));
  ASSERT_TRUE(pf::GetScrollInfo(list, pf::kBarVertical, &bar));
  EXPECT_EQ(bar.min, 0);
  EXPECT_EQ(bar.max, 19);
  EXPECT_EQ(bar.page, 5u);
  struct Case {
    std::uint32_t message;
    pf::WParam wParam;
    int top;
  };
  const Case cases[] = {
      {pf::kMsgVScroll, pf::kScrollLineDown, 1},
      {pf::kMsgVScroll, pf::kScrollPageDown, 5},
      {pf::kMsgVScroll, pf::kScrollThumbTrack | (12u << 16), 12},
      {pf::kMsgVScroll, pf::kScrollBottom, 15},
      {pf::kMsgVScroll, pf::kScrollLineDown, 15},  // no further than the last page
      {pf::kMsgMouseWheel, static_cast<pf::WParam>(pf::kWheelDelta) << 16, 12},
      {pf::kMsgMouseWheel, static_cast<pf::WParam>(static_cast<std::uint16_t>(-2 * pf::kWheelDelta)) << 16, 15},
      {pf::kMsgVScroll, pf::kScrollTop, 0},
  };
  for (const Case& c : cases) {
    pf::SendMessage(list, c.message, c.wParam, 0);
    EXPECT_EQ(Call(list, pf::kListGetTopIndex), c.top);
    ASSERT_TRUE(pf::GetScrollInfo(list, pf::kBarVertical, &bar));
    EXPECT_EQ(bar.position, c.top);
  }
  // The wheel leaves the selection alone; selecting brings the item in sight.
  EXPECT_EQ(Call(list, pf::kListGetCurSel), pf::kListError);
  Call(list, pf::kListSetCurSel, 10);
  EXPECT_EQ(Call(list, pf::kListGetTopIndex), 6);
  pf::Rect item;
  ASSERT_EQ(pf::SendMessage(list, pf::kListGetItemRect, 10, reinterpret_cast<pf::LParam>(&item)), 1);
  EXPECT_EQ(item.top, 4 * 16);
  EXPECT_EQ(item.right, 98);

  // A larger font makes taller items and a shorter page.
  pf::FontDescription d;
  d.height = 20;
  d.faceName = std::u16string(pf::kTestFontFace);
  const pf::HFont font = pf::CreateFont(d);
  pf::SendMessage(list, pf::kMsgSetFont, reinterpret_cast<pf::WParam>(font), 0);
  EXPECT_EQ(pf::SendMessage(list, pf::kMsgGetFont, 0, 0), reinterpret_cast<pf::LResult>(font));
  EXPECT_EQ(Call(list, pf::kListGetItemHeight), 20);
  ASSERT_TRUE(pf::GetScrollInfo(list, pf::kBarVertical, &bar));
  EXPECT_EQ(bar.page, 4u);
  pf::DestroyWindow(list);
  pf::DeleteObject(font);
}

}  // namespace
}  // namespace controls_test
