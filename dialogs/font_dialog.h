#pragma once
// "Choose Font" (dialog 105): the reading font's face among the machine's
// font families, its size from a fixed list, and the encoding in which the
// font holds the Hebrew letters (FontAsciiBase: "224" or "5D0"; 97 is never
// offered). A sample box shows the encoding's 27 letter codes in the chosen
// face and size and follows every change. The dialog edits the FontBlock it
// is given in place, and only on OK, except that a FontAsciiBase of 0 becomes
// 1488 as soon as it opens.
//
// The face list is built anew each time the dialog opens, from the
// platform's enumeration of font families, into records handed out from
// blocks of 25; it is released when the dialog closes through OK or Cancel
// (and when it is destroyed otherwise). Everything here runs on the GUI
// thread; the module's records serve one dialog at a time.

#include <cstddef>
#include <cstdint>

#include "app/app_state.h"
#include "platform/font.h"
#include "platform/handles.h"

// Dialog resource and control ids.
constexpr unsigned kFontDialogId = 105;
constexpr int kFaceListId = 1001;
constexpr int kSampleBoxId = 1002;
constexpr int kEncoding97Id = 1003;  // never in the resource: every action on it does nothing
constexpr int kEncoding224Id = 1004;
constexpr int kEncoding1488Id = 1005;
constexpr int kSizeListId = 1006;

// The sizes offered, in this order.
inline constexpr int kFontSizes[] = {10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32, 52, 72};

// One font family of the face list.
struct FaceRecord {
  FaceRecord* next;          // the next record of the list
  char16_t faceName[32];     // zero-terminated
  std::uint8_t charSet;      // of the family's text metrics (177: Hebrew)
  std::uint8_t blockStart;   // 1 on the first record of each block
};
constexpr int kFaceBlockRecords = 25;

// The module's record, cleared whenever the dialog opens.
struct FontDialogState {
  FaceRecord* head;             // the face list
  FaceRecord** link;            // where the next record is linked (at first &head)
  FaceRecord* nextFree;         // the next record of the current block
  int recordsLeft;              // records left in that block
  pf::HFont sampleFont;         // owned
  pf::FontDescription description;  // height and face name; every other property zero
  FontBlock* block;             // the FontBlock being edited (not owned)
};
extern FontDialogState FontDialog;

// The sample box's text: 27 codes and a terminator.
constexpr std::size_t kEncodingSampleUnits = 28;
extern char16_t EncodingSample[kEncodingSampleUnits];

// The dialog's handler. Its parameter at opening is the FontBlock.
pf::LResult FontDialogProc(pf::HWin dialog, std::uint32_t message, pf::WParam wParam, pf::LParam lParam);
void InitFontDialog(pf::HWin dialog, FontBlock* block);
// Mode 0: a new sample font. Mode 2: the same after a change in a list, with
// the Hebrew rule (a face of character set 177 checks "5D0"). Mode 1: the
// choice into the FontBlock.
void ApplyFontChoice(pf::HWin dialog, int mode);
// The 27 codes from base + 26 down to base into the sample box.
void ShowEncodingSample(pf::HWin dialog, std::int32_t base);
// Called once per family by the enumeration; 1 to go on, 0 to stop (no
// memory for another block: the faces collected so far stay).
int CollectFace(const pf::FontDescription& family, const pf::TextMetrics& metrics, unsigned fontType,
                pf::LParam param);
void ResetFacePool();
void FreeFacePool();
// The dialog's controls placed for a client area of w x h pixels.
void LayOutFontDialog(pf::HWin dialog, int w, int h);

// Opens "Choose Font" modally over `owner` for `block`: 1 OK, 2 Cancel, -1
// when it could not be made.
std::intptr_t ChooseFont(pf::HWin owner, FontBlock* block);
// The Font command and the first run: the dialog, then the FontBlock to the
// view (SetArticleFont) when `applyAlways` or the user chose OK.
void ChooseFontForView(pf::HWin owner, bool applyAlways);

// Test hooks: the n-th block of face records from now cannot be allocated
// (0: off); the number of blocks allocated and not yet released.
void SetFaceBlockFailureAt(unsigned long n);
unsigned long FaceBlocksHeld();
