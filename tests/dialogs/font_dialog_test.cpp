// "Choose Font" with the test font: the opening for stored sizes and
// encodings, OK and Cancel, the Hebrew character-set rule, the sample, the
// layout, and the face pool's blocks.

#include <string>
#include <vector>

#include "dialogs/font_dialog.h"
#include "platform/constants.h"
#include "platform/controls/button.h"
#include "platform/controls/listbox.h"
#include "platform/dialog.h"
#include "platform/font.h"
#include "platform/shell.h"
#include "platform/message.h"
#include "platform/window.h"
#include "tests/dialogs/dialogs_fixture.h"

namespace dialogs_test {
namespace {

// The block is zeroed first, so the name, copied without its terminator, ends at the zero after
// it.
FontBlock Block(std::u16string_view name, std::int32_t size, std::int32_t base) {
  FontBlock block{};
  std::copy(name.begin(), name.end(), block.FontName);
  block.FontSize = size;
  block.FontAsciiBase = base;
  return block;
}

std::u16string Name(const FontBlock& block) { return std::u16string(block.FontName); }

// Only meaningful inside a step, while a dialog is open.
pf::HWin Item(int id) { return pf::GetDialogItem(pf::GetOpenDialog(), id); }

std::vector<std::u16string> Entries(int id) {
  std::vector<std::u16string> entries;
  const auto count = static_cast<int>(pf::SendMessage(Item(id), pf::kListGetCount, 0, 0));
  for (int i = 0; i < count; ++i) entries.push_back(pf::ListBoxGetItemText(Item(id), i));
  return entries;
}

// kListGetCurSel gives a negative index when nothing is selected, reported as "(none)".
std::u16string Selected(int id) {
  const pf::LResult index = pf::SendMessage(Item(id), pf::kListGetCurSel, 0, 0);
  return index < 0 ? u"(none)" : pf::ListBoxGetItemText(Item(id), static_cast<int>(index));
}

bool IsChecked(int id) { return pf::IsDialogButtonChecked(pf::GetOpenDialog(), id) == pf::kButtonChecked; }

// As the user's stylus would: the entry selected, the dialog told.
void Choose(int id, std::u16string_view text) {
  const std::u16string wanted(text);
  const pf::LResult index =
      pf::SendMessage(Item(id), pf::kListFindStringExact, static_cast<pf::WParam>(-1),
                      reinterpret_cast<pf::LParam>(wanted.c_str()));
  ASSERT_GE(index, 0) << "no entry " << std::string(wanted.begin(), wanted.end());
  pf::SendMessage(Item(id), pf::kListSetCurSel, static_cast<pf::WParam>(index), 0);
  // The command carries the list's id in the low 16 bits and the selection-change code in the high
  // 16, with the list's handle, as a list box's own notification would.
  pf::SendMessage(pf::GetOpenDialog(), pf::kMsgCommand,
                  static_cast<pf::WParam>(id) | (static_cast<pf::WParam>(pf::kListNotifySelChange) << 16),
                  reinterpret_cast<pf::LParam>(Item(id)));
}

void Click(int id) { pf::SendMessage(Item(id), pf::kMsgButtonClick, 0, 0); }

// Posted rather than sent, so the dialog ends after the current step has returned.
void Close(int command) { pf::PostMessage(pf::GetOpenDialog(), pf::kMsgCommand, static_cast<pf::WParam>(command), 0); }

// Twenty-seven units counted down from base + 26 to base: 224 gives 250, 249 and so on down to
// 224.
std::u16string SampleFor(int base) {
  std::u16string sample;
  for (int i = 26; i >= 0; --i) sample.push_back(static_cast<char16_t>(base + i));
  return sample;
}

const std::vector<std::u16string> kSizeTexts = {u"10", u"11", u"12", u"14", u"16", u"18", u"20",
                                                u"22", u"24", u"26", u"28", u"32", u"52", u"72"};

using FontDialogTest = DialogsFixture;

struct SizeCase {
  std::int32_t stored;
  std::u16string firstEntry;  // the stored size listed first, or empty
  std::u16string selected;
};

// Traced through the cases: a stored 8 or -5 is added at the top of the list and selected; 13, 0,
// 100, 1000 and the int maximum are neither added nor selected; 20, already listed, is selected
// without being added. OK with nothing chosen leaves all three fields as stored, and the face pool
// is freed once the dialog closes.
TEST_F(FontDialogTest, OpensOnTheStoredSizeAndOkWithoutAChoiceKeepsIt) {
  const SizeCase cases[] = {
      {8, u"8", u"8"},   {13, u"", u"(none)"},  {100, u"", u"(none)"}, {0, u"", u"(none)"},
      {20, u"", u"20"},  {-5, u"-5", u"-5"},     {1000, u"", u"(none)"}, {2147483647, u"", u"(none)"},
  };
  for (const SizeCase& c : cases) {
    FontBlock block = Block(u"No Such Face", c.stored, 1488);
    // The step captures c and block by reference; they outlive it because ChooseFont runs the step
    // before this round ends.
    Then([&] {
      std::vector<std::u16string> expected = kSizeTexts;
      if (!c.firstEntry.empty()) expected.insert(expected.begin(), c.firstEntry);
      EXPECT_EQ(Entries(kSizeListId), expected) << c.stored;
      EXPECT_EQ(Selected(kSizeListId), c.selected) << c.stored;
      EXPECT_EQ(Selected(kFaceListId), u"(none)");
      Close(pf::kIdOk);
    });
    EXPECT_EQ(ChooseFont(nullptr, &block), pf::kIdOk);
    EXPECT_EQ(block.FontSize, c.stored);
    EXPECT_EQ(Name(block), u"No Such Face");
    EXPECT_EQ(block.FontAsciiBase, 1488);
  }
  EXPECT_EQ(FaceBlocksHeld(), 0u);
}

struct BaseCase {
  std::int32_t stored;
  int checked;  // 0: none
  int sampleBase;
  std::int32_t afterOk;
};

// A base that has a button (1488, 224) checks it; an unoffered one such as 97 or 5000 checks
// neither but still sets the sample; 0 is replaced by 1488, and that is what OK stores.
TEST_F(FontDialogTest, OpensOnTheStoredEncoding) {
  const BaseCase cases[] = {
      {1488, kEncoding1488Id, 1488, 1488},
      {224, kEncoding224Id, 224, 224},
      {97, 0, 97, 97},     // never offered: no button, the book code itself
      {0, kEncoding1488Id, 1488, 1488},
      {5000, 0, 5000, 5000},
  };
  for (const BaseCase& c : cases) {
    FontBlock block = Block(u"Corvella Test", 12, c.stored);
    Then([&] {
      EXPECT_EQ(IsChecked(kEncoding224Id), c.checked == kEncoding224Id) << c.stored;
      EXPECT_EQ(IsChecked(kEncoding1488Id), c.checked == kEncoding1488Id) << c.stored;
      EXPECT_EQ(pf::GetDialogItemText(pf::GetOpenDialog(), kSampleBoxId), SampleFor(c.sampleBase)) << c.stored;
      EXPECT_EQ(Selected(kFaceListId), u"Corvella Test");
      Close(pf::kIdOk);
    });
    EXPECT_EQ(ChooseFont(nullptr, &block), pf::kIdOk);
    EXPECT_EQ(block.FontAsciiBase, c.afterOk) << c.stored;
  }
}

// Opening the dialog writes 1488 over a zero base in the caller's block at once, so after Cancel
// the base is 1488 while name and size stay empty. The second run on the same block stores all
// three choices, frees the face pool and leaves no sample font.
TEST_F(FontDialogTest, OkStoresTheChoiceAndCancelKeepsTheBlock) {
  FontBlock block = Block(u"", 0, 0);
  Then([&] {
    EXPECT_EQ(block.FontAsciiBase, 1488) << "0 becomes 1488 as the dialog opens";
    Choose(kFaceListId, u"Corvella Test");
    Choose(kSizeListId, u"20");
    Click(kEncoding224Id);
    EXPECT_EQ(pf::GetDialogItemText(pf::GetOpenDialog(), kSampleBoxId), SampleFor(224));
    Close(pf::kIdCancel);
  });
  EXPECT_EQ(ChooseFont(nullptr, &block), pf::kIdCancel);
  EXPECT_EQ(Name(block), u"");
  EXPECT_EQ(block.FontSize, 0);
  EXPECT_EQ(block.FontAsciiBase, 1488);

  Then([&] {
    Choose(kFaceListId, u"Corvella Test");
    Choose(kSizeListId, u"20");
    Click(kEncoding224Id);
    Close(pf::kIdOk);
  });
  EXPECT_EQ(ChooseFont(nullptr, &block), pf::kIdOk);
  EXPECT_EQ(Name(block), u"Corvella Test");
  EXPECT_EQ(block.FontSize, 20);
  EXPECT_EQ(block.FontAsciiBase, 224);
  EXPECT_EQ(FaceBlocksHeld(), 0u);
  EXPECT_EQ(FontDialog.sampleFont, nullptr);
}

// A face's character set picks the encoding: the ANSI face checks 224, the test face (set 177)
// checks 1488, and each choice rewrites the sample to match.
TEST_F(FontDialogTest, AHebrewFaceChecks5D0AndALatinFaceLeaves224) {
  FontBlock block = Block(u"", 13, 224);
  Then([&] {
    // A family without the Hebrew letters, as the enumeration would give it.
    pf::FontDescription latin;
    latin.faceName = u"Latin Only";
    pf::TextMetrics metrics;
    metrics.charSet = pf::kAnsiCharSet;
    // CollectFace takes one family as the enumeration would report it and returns 1 to go on; it
    // fills only the pool, so the test adds the list entry itself.
    ASSERT_EQ(CollectFace(latin, metrics, 4, 0), 1);
    pf::SendMessage(Item(kFaceListId), pf::kListAddString, 0, reinterpret_cast<pf::LParam>(u"Latin Only"));

    Choose(kFaceListId, u"Latin Only");
    EXPECT_TRUE(IsChecked(kEncoding224Id));
    EXPECT_FALSE(IsChecked(kEncoding1488Id));
    EXPECT_EQ(pf::GetDialogItemText(pf::GetOpenDialog(), kSampleBoxId), SampleFor(224));

    Choose(kFaceListId, u"Corvella Test");  // character set 177
    EXPECT_FALSE(IsChecked(kEncoding224Id));
    EXPECT_TRUE(IsChecked(kEncoding1488Id));
    EXPECT_EQ(pf::GetDialogItemText(pf::GetOpenDialog(), kSampleBoxId), SampleFor(1488));

    // The sample is shown in the chosen face; with no size selected (13 is
    // not listed) at height 0, the platform's default.
    const auto font = reinterpret_cast<pf::HFont>(pf::SendMessage(Item(kSampleBoxId), pf::kMsgGetFont, 0, 0));
    EXPECT_EQ(font, FontDialog.sampleFont);
    pf::FontDescription description;
    ASSERT_TRUE(pf::GetFontDescription(font, &description));
    EXPECT_EQ(description.faceName, u"Corvella Test");
    EXPECT_EQ(description.height, 0);
    // Choosing a size gives the sample font that height.
    Choose(kSizeListId, u"32");
    ASSERT_TRUE(pf::GetFontDescription(FontDialog.sampleFont, &description));
    EXPECT_EQ(description.height, 32);
    Close(pf::kIdOk);
  });
  EXPECT_EQ(ChooseFont(nullptr, &block), pf::kIdOk);
  EXPECT_EQ(block.FontAsciiBase, 1488);
  EXPECT_EQ(block.FontSize, 32);
}

// Each family name is cut to 31 units, the pool's field, and both lists are sorted, since only the
// set of names is compared.
TEST_F(FontDialogTest, ListsEveryFamilyOfTheMachine) {
  FontBlock block = Block(u"corvella", 20, 1488);
  Then([&] {
    std::vector<std::u16string> expected;
    for (const pf::FontFamily& family : pf::ListFontFamilies()) {
      expected.push_back(family.faceName.substr(0, 31));
    }
    std::vector<std::u16string> listed = Entries(kFaceListId);
    std::sort(expected.begin(), expected.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(Selected(kFaceListId), u"Corvella Test") << "the stored name begins the entry, in any case";
    Close(pf::kIdCancel);
  });
  EXPECT_EQ(ChooseFont(nullptr, &block), pf::kIdCancel);
}

struct LayoutCase {
  int w, h;
  pf::Rect faces, sizes, sample, b224, b1488;  // left, top, right, bottom in the client area
};

// Both cases keep a 7-unit margin at left, top and right, put the sizes list 7 units right of the
// faces list, and end the sample 14 units above the bottom: at 240 by 294 it runs from 186 to 280.
TEST_F(FontDialogTest, PlacesItsControlsForTheClientArea) {
  const LayoutCase cases[] = {
      {240, 294, {7, 7, 150, 186}, {157, 59, 233, 186}, {7, 186, 233, 280}, {157, 24, 233, 34}, {157, 41, 233, 51}},
      {480, 614, {7, 7, 310, 400}, {317, 59, 473, 400}, {7, 400, 473, 600}, {317, 24, 473, 34}, {317, 41, 473, 51}},
  };
  FontBlock block = Block(u"", 0, 1488);
  Then([&] {
    const pf::HWin dialog = pf::GetOpenDialog();
    for (const LayoutCase& c : cases) {
      LayOutFontDialog(dialog, c.w, c.h);
      // GetWindowRect gives screen coordinates; subtracting where the client origin falls on
      // screen turns them into client coordinates, as the cases are written.
      const auto at = [dialog](int id) {
        pf::Rect r = ScreenRect(pf::GetDialogItem(dialog, id));
        pf::Point origin{0, 0};
        pf::ClientToScreen(dialog, &origin);
        return pf::Rect{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
      };
      const std::pair<int, pf::Rect> expected[] = {{kFaceListId, c.faces},
                                                   {kSizeListId, c.sizes},
                                                   {kSampleBoxId, c.sample},
                                                   {kEncoding224Id, c.b224},
                                                   {kEncoding1488Id, c.b1488}};
      for (const auto& [id, rect] : expected) {
        const pf::Rect r = at(id);
        EXPECT_EQ(r.left, rect.left) << id << " at " << c.w << "x" << c.h;
        EXPECT_EQ(r.top, rect.top) << id;
        EXPECT_EQ(r.right, rect.right) << id;
        EXPECT_EQ(r.bottom, rect.bottom) << id;
      }
    }
    // The shell gave the dialog the screen below the task bar.
    pf::Rect client;
    pf::GetClientRect(dialog, &client);
    // Laid out again for its real client area, so the sizes tried above don't remain for the rest
    // of the dialog's life.
    LayOutFontDialog(dialog, client.right, client.bottom);
    Close(pf::kIdCancel);
  });
  EXPECT_EQ(ChooseFont(nullptr, &block), pf::kIdCancel);
}

// The stored size 8 is added to the list, so choosing 12 moves the selection off it before the
// picture is taken.
TEST_F(FontDialogTest, Picture) {
  FontBlock block = Block(u"Corvella Test", 8, 1488);
  Then([&] {
    Choose(kSizeListId, u"12");
    EXPECT_EQ(Selected(kSizeListId), u"12");
    const pf::HWin dialog = pf::GetOpenDialog();
    // The faces are the machine's: the list is left out of the picture.
    ExpectGolden("font_dialog", ScreenRect(dialog), ScreenRect(Item(kFaceListId)));
    Close(pf::kIdCancel);
  });
  EXPECT_EQ(ChooseFont(nullptr, &block), pf::kIdCancel);
}

TEST_F(FontDialogTest, TheTaskBarStaysHiddenInFullScreenMode) {
  // FullScreen and TaskBar are program globals that TearDown puts back. In full-screen mode a
  // normal activation hides the task bar again, while one by a click leaves it shown.
  FullScreen = 1;
  TaskBar = pf::GetTaskBar();
  FontBlock block = Block(u"", 0, 1488);
  Then([&] {
    pf::Rect r = ScreenRect(pf::GetOpenDialog());
    // In full-screen mode the dialog starts at the top of the screen, leaving no room for the task
    // bar.
    EXPECT_EQ(r.top, 0);
    pf::ShowWindow(TaskBar, pf::kShow);
    pf::SendMessage(pf::GetOpenDialog(), pf::kMsgActivate, pf::kActivateActive, 0);
    EXPECT_FALSE(pf::IsWindowVisible(TaskBar));
    pf::ShowWindow(TaskBar, pf::kShow);
    pf::SendMessage(pf::GetOpenDialog(), pf::kMsgActivate, pf::kActivateClick, 0);
    EXPECT_TRUE(pf::IsWindowVisible(TaskBar)) << "a click's activation leaves the task bar";
    Close(pf::kIdCancel);
  });
  EXPECT_EQ(ChooseFont(nullptr, &block), pf::kIdCancel);
}

// ---------------------------------------------------------------------------
// The face pool

pf::FontDescription Family(int i) {
  // Two letters from i, A + i % 26 and a + i / 26: 0 gives "Face Aa" and 27 gives "Face Bb", so
  // names stay distinct for i below 676.
  pf::FontDescription family;
  family.faceName = u"Face " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                    std::u16string(1, static_cast<char16_t>(u'a' + i / 26));
  return family;
}

// Blocks hold 25 records, so (faces + 24) / 25 are needed: 0 faces need 0, 25 need 1, 26 need 2,
// 75 need 3. Records stay linked in the order collected, and one record per block has blockStart
// set, so the flags add up to the block count.
TEST(FacePool, GrowsInBlocksOf25AndFreesThemAll) {
  for (const int faces : {0, 1, 25, 26, 60, 75}) {
    ResetFacePool();
    pf::TextMetrics metrics;
    for (int i = 0; i < faces; ++i) ASSERT_EQ(CollectFace(Family(i), metrics, 4, 0), 1);
    EXPECT_EQ(FaceBlocksHeld(), static_cast<unsigned long>((faces + 24) / 25)) << faces;
    int linked = 0;
    int starts = 0;
    for (const FaceRecord* r = FontDialog.head; r != nullptr; r = r->next) {
      EXPECT_EQ(std::u16string(r->faceName), Family(linked).faceName);
      starts += r->blockStart;
      ++linked;
    }
    EXPECT_EQ(linked, faces);
    EXPECT_EQ(starts, (faces + 24) / 25);
    FreeFacePool();
    EXPECT_EQ(FaceBlocksHeld(), 0u) << faces;
    EXPECT_EQ(FontDialog.head, nullptr);
  }
}

// With the second block set to fail, the 26th face cannot be stored: CollectFace stops returning
// 1, leaving 25 faces in the one block held.
TEST(FacePool, ABlockThatCannotBeHadEndsTheEnumeration) {
  ResetFacePool();
  SetFaceBlockFailureAt(2);
  pf::TextMetrics metrics;
  int collected = 0;
  while (collected < 100 && CollectFace(Family(collected), metrics, 4, 0) == 1) ++collected;
  // Turned off again at once so the injected failure reaches no later test.
  SetFaceBlockFailureAt(0);
  EXPECT_EQ(collected, 25);
  EXPECT_EQ(FaceBlocksHeld(), 1u);
  FreeFacePool();
  EXPECT_EQ(FaceBlocksHeld(), 0u);
}

// A 40-unit name is cut to the 31 units the field holds; the character set is taken from the
// metrics.
TEST(FacePool, ALongFaceNameIsCutToItsField) {
  ResetFacePool();
  pf::FontDescription family;
  family.faceName = std::u16string(40, u'x');
  pf::TextMetrics metrics;
  metrics.charSet = pf::kHebrewCharSet;
  ASSERT_EQ(CollectFace(family, metrics, 4, 0), 1);
  EXPECT_EQ(std::u16string(FontDialog.head->faceName), std::u16string(31, u'x'));
  EXPECT_EQ(FontDialog.head->charSet, pf::kHebrewCharSet);
  FreeFacePool();
}

}  // namespace
}  // namespace dialogs_test
