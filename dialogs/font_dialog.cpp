/*
 * Runs the font picker that edits a FontBlock: face, size and one of three encoding bases. At init
 * it enumerates the installed faces into a linked list of FaceRecords, carved from zero-filled
 * blocks and tracked in the global FontDialog. It fills the face and size lists from that list and
 * the block. Selections update FontDialog.description and a preview font in the sample box, and OK
 * writes them back to the block. FreeFacePool must run on every way out (OK, Cancel, destroy) to
 * return the blocks. The counters at the end exist for tests that check that.
 */
#include "dialogs/font_dialog.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "app/main_window.h"
#include "app/startup.h"
#include "content/book_code.h"
#include "dialogs/full_screen_dialog.h"
#include "platform/constants.h"
#include "platform/controls/button.h"
#include "platform/controls/listbox.h"
#include "platform/dialog.h"
#include "platform/message.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "view/article_view.h"

FontDialogState FontDialog{};
char16_t EncodingSample[kEncodingSampleUnits] = {};

namespace {

constexpr std::uint32_t kFullScreenDialogFlags = pf::kDialogInitSize | pf::kDialogInitFullScreen |
                                                  pf::kDialogInitInputPanelDown | pf::kDialogInitNoMenuBar;
constexpr std::size_t kFaceNameUnits = std::size(FaceRecord{}.faceName);
constexpr int kMargin = 7;

// When non-zero, this counts allocations down, and the one that brings it to 0 fails. A value of 3
// fails the third allocation, after which failures are off again.
unsigned long blockFailureAt = 0;
unsigned long blocksHeld = 0;

int LowWord(pf::WParam value) { return static_cast<int>(value & 0xFFFF); }

// A block of records, zero-filled; null when there is no memory (or the test
// hook says so).
FaceRecord* AllocateBlock() {
  if (blockFailureAt != 0 && --blockFailureAt == 0) return nullptr;
  auto* block = static_cast<FaceRecord*>(std::calloc(kFaceBlockRecords, sizeof(FaceRecord)));
  if (block != nullptr) ++blocksHeld;
  return block;
}

void ReleaseFaceBlock(FaceRecord* block) {
  std::free(block);
  --blocksHeld;
}

// The text of the list's selected entry, cut to a face name's room; false
// without a selection.
bool SelectedText(pf::HWin dialog, int id, std::u16string* text) {
  const pf::HWin list = pf::GetDialogItem(dialog, id);
  if (list == nullptr) return false;
  const pf::LResult index = pf::SendMessage(list, pf::kListGetCurSel, 0, 0);
  // A negative index means no entry is selected.
  if (index < 0) return false;
  *text = pf::ListBoxGetItemText(list, static_cast<int>(index));
  return true;
}

// A size entry's value: its decimal digits, with a '-' first for a negative
// size (only a stored size below 10 can be one); bounded to what a font can
// be asked for.
int SizeValue(const std::u16string& text) {
  long long value = 0;
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == u'-';
  if (negative) i = 1;
  // Parsing stops at the first non-digit, and each step is capped at INT_MAX so the long long
  // never overflows. "-8" gives -8, "12pt" gives 12 and "" gives 0.
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = std::min<long long>(value * 10 + (text[i] - u'0'), INT_MAX);
  }
  return static_cast<int>(negative ? -value : value);
}

std::u16string Decimal(std::int32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

void CheckButton(pf::HWin dialog, int id, bool on) {
  pf::CheckDialogButton(dialog, id, on ? pf::kButtonChecked : pf::kButtonUnchecked);
}

bool Checked(pf::HWin dialog, int id) { return pf::IsDialogButtonChecked(dialog, id) == pf::kButtonChecked; }

void DeleteSampleFont() {
  if (FontDialog.sampleFont != nullptr) pf::DeleteObject(FontDialog.sampleFont);
  FontDialog.sampleFont = nullptr;
}

void AddString(pf::HWin list, const std::u16string& text) {
  pf::SendMessage(list, pf::kListAddString, 0, reinterpret_cast<pf::LParam>(text.c_str()));
}

}  // namespace

void ResetFacePool() {
  FontDialog = FontDialogState{};
  // link always points at the slot the next record is stored into; after a reset that slot is
  // head.
  FontDialog.link = &FontDialog.head;
}

// Enumeration callback: appends one record per face in enumeration order and returns 1 to
// continue. It returns 0, which stops the enumeration, when a new block cannot be allocated.
int CollectFace(const pf::FontDescription& family, const pf::TextMetrics& metrics, unsigned /*fontType*/,
                pf::LParam /*param*/) {
  if (FontDialog.link == nullptr) FontDialog.link = &FontDialog.head;
  if (FontDialog.recordsLeft <= 0) {
    FaceRecord* block = AllocateBlock();
    if (block == nullptr) return 0;
    // Only the first record of each block is marked. calloc leaves the rest with blockStart 0 and
    // next null, which FreeFacePool relies on.
    block[0].blockStart = 1;
    FontDialog.nextFree = block;
    FontDialog.recordsLeft = kFaceBlockRecords;
  }
  FaceRecord* record = FontDialog.nextFree++;
  --FontDialog.recordsLeft;
  // Names longer than the record's field are cut to leave room for the terminator.
  const std::size_t length = std::min(family.faceName.size(), kFaceNameUnits - 1);
  std::copy_n(family.faceName.begin(), length, record->faceName);
  record->faceName[length] = u'\0';
  record->charSet = metrics.charSet;
  *FontDialog.link = record;
  FontDialog.link = &record->next;
  return 1;
}

void FreeFacePool() {
  FaceRecord* record = FontDialog.head;
  // Records are linked in the order they were handed out: those between two
  // block starts belong to the block of the first.
  while (record != nullptr) {
    FaceRecord* block = record;
    FaceRecord* next = record->next;
    while (next != nullptr && next->blockStart == 0) next = next->next;
    if (block->blockStart != 0) ReleaseFaceBlock(block);
    record = next;
  }
  // The sample font is the caller's to keep or delete; everything else goes.
  const pf::HFont sample = FontDialog.sampleFont;
  ResetFacePool();
  FontDialog.sampleFont = sample;
}

void ShowEncodingSample(pf::HWin dialog, std::int32_t base) {
  // Unsigned arithmetic: a stored base near the end of the range wraps
  // instead of overflowing; each code keeps its low 16 bits.
  const auto start = static_cast<std::uint32_t>(base);
  // Fills 27 codes in descending order, from base + 26 down to base; for example, base 224 gives
  // 250 down to 224.
  for (std::uint32_t i = 0; i < 27; ++i) EncodingSample[i] = static_cast<char16_t>(start + 26u - i);
  EncodingSample[27] = u'\0';
  pf::SetDialogItemText(dialog, kSampleBoxId, std::u16string_view(EncodingSample));
}

void InitFontDialog(pf::HWin dialog, FontBlock* block) {
  const pf::HWin owner = pf::GetParent(dialog);
  // The owner's context is released on both paths below.
  pf::HDc dc = pf::GetDc(owner);
  InitFullScreenDialog(dialog, kFullScreenDialogFlags);
  ResetFacePool();
  FontDialog.block = block;
  if (block == nullptr) {
    pf::ReleaseDc(owner, dc);
    return;
  }
  // A block with base 0 is given kBase1488, and that value is written back into the caller's
  // block.
  if (block->FontAsciiBase == 0) block->FontAsciiBase = kBase1488;
  ShowEncodingSample(dialog, block->FontAsciiBase);
  switch (block->FontAsciiBase) {
    case kBase97: CheckButton(dialog, kEncoding97Id, true); break;
    case kBase224: CheckButton(dialog, kEncoding224Id, true); break;
    case kBase1488: CheckButton(dialog, kEncoding1488Id, true); break;
    default: break;
  }
  if (FontDialog.head == nullptr) pf::EnumFontFamilies(dc, CollectFace, 0);
  pf::ReleaseDc(owner, dc);

  const pf::HWin faces = pf::GetDialogItem(dialog, kFaceListId);
  pf::SendMessage(faces, pf::kListResetContent, 0, 0);
  for (const FaceRecord* record = FontDialog.head; record != nullptr; record = record->next) {
    AddString(faces, std::u16string(record->faceName));
  }
  // The stored name is read up to its terminator or the field's end, whichever comes first.
  const std::size_t nameLength = std::find(block->FontName, block->FontName + kFaceNameUnits, u'\0') - block->FontName;
  const std::u16string name(block->FontName, std::min(nameLength, kFaceNameUnits - 1));
  // A start index of -1 makes the list search every entry.
  pf::SendMessage(faces, pf::kListSelectString, static_cast<pf::WParam>(-1), reinterpret_cast<pf::LParam>(name.c_str()));

  const pf::HWin sizes = pf::GetDialogItem(dialog, kSizeListId);
  pf::SendMessage(sizes, pf::kListResetContent, 0, 0);
  const std::int32_t d = block->FontSize;
  // A non-zero stored size below 10, negative ones included, is listed first so the selection loop
  // below can find it.
  if (d != 0 && d < 10) AddString(sizes, Decimal(d));
  for (const int size : kFontSizes) AddString(sizes, Decimal(size));
  if (d != 0) {
    const std::u16string wanted = Decimal(d);
    const auto count = static_cast<int>(pf::SendMessage(sizes, pf::kListGetCount, 0, 0));
    // The first entry whose text matches exactly is selected, so a repeated size picks the earlier
    // copy.
    for (int i = 0; i < count; ++i) {
      if (pf::ListBoxGetItemText(sizes, i) == wanted) {
        pf::SendMessage(sizes, pf::kListSetCurSel, static_cast<pf::WParam>(i), 0);
        break;
      }
    }
  }
  pf::SetFocus(faces);
}

// mode 1 commits to the block, mode 2 previews a list change and may switch the encoding, and any
// other mode only previews. description persists between calls, so a list with no selection keeps
// its earlier value.
void ApplyFontChoice(pf::HWin dialog, int mode) {
  std::u16string text;
  if (SelectedText(dialog, kFaceListId, &text)) {
    text.resize(std::min(text.size(), kFaceNameUnits - 1));
    FontDialog.description.faceName = text;
  }
  if (SelectedText(dialog, kSizeListId, &text)) FontDialog.description.height = SizeValue(text);
  // The old preview font is deleted before a new one is made. In mode 1 none is made, so the box
  // is left with no preview font of its own.
  DeleteSampleFont();

  const std::u16string& face = FontDialog.description.faceName;
  if (mode == 2 && !face.empty()) {
    const FaceRecord* record = FontDialog.head;
    while (record != nullptr && face != record->faceName) record = record->next;
    // Choosing a face recorded with the Hebrew character set forces the kBase1488 button on and
    // the other two off.
    if (record != nullptr && record->charSet == pf::kHebrewCharSet && !Checked(dialog, kEncoding1488Id)) {
      CheckButton(dialog, kEncoding224Id, false);
      CheckButton(dialog, kEncoding97Id, false);
      CheckButton(dialog, kEncoding1488Id, true);
      ShowEncodingSample(dialog, kBase1488);
    }
  }
  if (mode == 1) {
    FontBlock* block = FontDialog.block;
    if (block == nullptr) return;
    // A height of 0 means no size was chosen and leaves the stored size unchanged.
    if (FontDialog.description.height != 0) block->FontSize = FontDialog.description.height;
    // The buttons are tested in this order, and with none checked the stored base stays unchanged.
    if (Checked(dialog, kEncoding224Id)) {
      block->FontAsciiBase = kBase224;
    } else if (Checked(dialog, kEncoding97Id)) {
      block->FontAsciiBase = kBase97;
    } else if (Checked(dialog, kEncoding1488Id)) {
      block->FontAsciiBase = kBase1488;
    }
    if (!face.empty()) {
      // The field is cleared first so no tail of a longer earlier name survives.
      std::fill(std::begin(block->FontName), std::end(block->FontName), u'\0');
      std::copy_n(face.begin(), std::min(face.size(), kFaceNameUnits - 1), block->FontName);
    }
    return;
  }
  pf::FontDescription sample;
  sample.height = FontDialog.description.height;
  sample.faceName = face;
  FontDialog.sampleFont = pf::CreateFont(sample);
  if (FontDialog.sampleFont != nullptr) {
    pf::SendDialogItemMessage(dialog, kSampleBoxId, pf::kMsgSetFont,
                              reinterpret_cast<pf::WParam>(FontDialog.sampleFont), 1);
  }
}

// Two-thirds of the inner width goes to the face list, and the right third holds the encoding
// buttons stacked above the size list. The bottom third is the sample box. With w = 240 and h =
// 320: a = 226, b = 306, d = 150 and f = 204, so the face list is 143 x 197 at (7, 7) and the
// sample box starts at y = 204 with height 102.
void LayOutFontDialog(pf::HWin dialog, int w, int h) {
  const int a = w - 2 * kMargin;
  const int b = h - 2 * kMargin;
  const int d = (2 * a) / 3;
  const int f = (2 * b) / 3;
  const auto place = [dialog](int id, int x, int y, int cx, int cy) {
    if (const pf::HWin control = pf::GetDialogItem(dialog, id)) {
      // Negative sizes from a tiny client area are clamped to 0.
      pf::MoveWindow(control, x, y, std::max(cx, 0), std::max(cy, 0), true);
    }
  };
  place(kFaceListId, kMargin, kMargin, d - kMargin, f - kMargin);
  place(kSizeListId, d + kMargin, 59, a - d, f - 59);
  place(kSampleBoxId, kMargin, f, a, b - f);
  place(kEncoding97Id, d + kMargin, 7, a - d, 10);
  place(kEncoding224Id, d + kMargin, 24, a - d, 10);
  place(kEncoding1488Id, d + kMargin, 41, a - d, 10);
}

pf::LResult FontDialogProc(pf::HWin dialog, std::uint32_t message, pf::WParam wParam, pf::LParam lParam) {
  switch (message) {
    case pf::kMsgInitDialog:
      InitFontDialog(dialog, reinterpret_cast<FontBlock*>(lParam));
      return 0;
    case pf::kMsgSize:
      // The client width is in the low word of lParam and the height in the high word.
      LayOutFontDialog(dialog, static_cast<int>(lParam & 0xFFFF), static_cast<int>((lParam >> 16) & 0xFFFF));
      return 0;
    case pf::kMsgActivate:
      // Each time the dialog becomes active, the TaskBar window is hidden if one exists.
      if (LowWord(wParam) == static_cast<int>(pf::kActivateActive) && TaskBar != nullptr) {
        pf::ShowWindow(TaskBar, pf::kShowHide);
      }
      return 0;
    case pf::kMsgCommand:
      switch (LowWord(wParam)) {
        case pf::kIdOk:
          ApplyFontChoice(dialog, 1);
          FreeFacePool();
          pf::EndDialog(dialog, pf::kIdOk);
          return 1;
        case pf::kIdCancel:
          FreeFacePool();
          pf::EndDialog(dialog, pf::kIdCancel);
          return 1;
        case kFaceListId:
        case kSizeListId:
          ApplyFontChoice(dialog, 2);
          return 0;
        case kEncoding97Id:
          ShowEncodingSample(dialog, kBase97);
          ApplyFontChoice(dialog, 0);
          return 0;
        case kEncoding224Id:
          ShowEncodingSample(dialog, kBase224);
          ApplyFontChoice(dialog, 0);
          return 0;
        case kEncoding1488Id:
          ShowEncodingSample(dialog, kBase1488);
          ApplyFontChoice(dialog, 0);
          return 0;
        default:
          return 0;
      }
    case pf::kMsgDestroy:
      // Closed from outside (no OK or Cancel): the face list goes too.
      FreeFacePool();
      DeleteSampleFont();
      return 1;
    default:
      return 0;
  }
}

std::intptr_t ChooseFont(pf::HWin owner, FontBlock* block) {
  return pf::RunDialog(kFontDialogId, owner, FontDialogProc, reinterpret_cast<pf::LParam>(block));
}

void ChooseFontForView(pf::HWin owner, bool applyAlways) {
  const std::intptr_t result = ChooseFont(owner, &App.Font);
  // The modal loop can outlast the program's shutdown, so nothing is touched after it. The same
  // check follows SetArticleFont.
  if (HasShutDown()) return;
  // applyAlways reapplies the block even after Cancel, since InitFontDialog may already have
  // written a default base into it.
  if ((applyAlways || result == pf::kIdOk) && App.View != nullptr) {
    SetArticleFont(App.View, &App.Font);
    if (HasShutDown()) return;
    SyncScrollBar(owner);
  }
}

void SetFaceBlockFailureAt(unsigned long n) { blockFailureAt = n; }

unsigned long FaceBlocksHeld() { return blocksHeld; }
