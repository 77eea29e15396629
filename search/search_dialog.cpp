#include "search/search_dialog.h"

#include <cstring>

#include "app/app_state.h"
#include "app/startup.h"
#include "content/book_code.h"
#include "platform/constants.h"
#include "platform/controls/edit.h"
#include "platform/dialog.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/input_panel.h"
#include "platform/message.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/window.h"
#include "search/search_engine.h"
#include "view/article_view.h"

namespace {

constexpr int kSpaceBarFirstColumn = 2;  // x 34 ..
constexpr int kSpaceBarLastColumn = 6;   // .. 118
constexpr int kKeyColumns = 9;
constexpr int kKeyRows = 3;

// The open dialog's state, cleared each time it opens.
struct SearchDialogState {
  pf::HFont font;       // the pattern box's font; owned
  int horizontalUnit;   // the system's dialog base units
  int verticalUnit;
};
SearchDialogState state{};

int LowWord(pf::LParam value) { return static_cast<int>(static_cast<std::uint32_t>(value) & 0xFFFF); }
int HighWord(pf::LParam value) { return static_cast<int>((static_cast<std::uint32_t>(value) >> 16) & 0xFFFF); }

void InitDialog(pf::HWin dialog) {
  state = SearchDialogState{};
  const long units = pf::GetDialogBaseUnits();
  state.horizontalUnit = static_cast<int>(units & 0xFFFF);
  state.verticalUnit = static_cast<int>((units >> 16) & 0xFFFF);
  // The pattern as the user sees it, in the font of the reading view. (The
  // view's face and size are the settings' own; without a view, as when its
  // creation ran out of memory, the settings give them.)
  const std::size_t n = strnlen(reinterpret_cast<const char*>(App.SearchString), kSearchPatternMax);
  char16_t* shown = ConvertBookText(App.SearchString, static_cast<int>(n), nullptr, nullptr);
  if (shown == nullptr) return;  // out of memory: the program is closing
  const FontBlock& block = App.View != nullptr ? App.View->fontBlock : App.Font;
  pf::FontDescription description;
  description.height = block.FontSize;
  std::size_t faceLength = 0;
  while (faceLength < std::size(block.FontName) && block.FontName[faceLength] != 0) ++faceLength;
  description.faceName.assign(block.FontName, faceLength);
  state.font = pf::CreateFont(description);
  pf::SendDialogItemMessage(dialog, kSearchPatternBox, pf::kMsgSetFont, reinterpret_cast<pf::WParam>(state.font), 1);
  pf::SendDialogItemMessage(dialog, kSearchPatternBox, pf::kEditLimitText, kSearchPatternLimit, 0);
  pf::SetDialogItemText(dialog, kSearchPatternBox, shown);
  ReleaseBlock(shown);
}

void OnActivate(pf::WParam wParam) {
  const auto how = static_cast<std::uint32_t>(wParam & 0xFFFF);
  if (how == pf::kActivateInactive) return;
  if (AllowSipInHebrewSearch != 0) pf::RequestFullScreen(App.MainWindow, pf::kFullScreenShowInputButton);
  if (how != pf::kActivateClick && TaskBar != nullptr) pf::ShowWindow(TaskBar, pf::kShowHide);
}

// Ends the dialog with `result` and takes the input panel and its button away.
void CloseDialog(pf::HWin dialog, int result) {
  pf::EndDialog(dialog, result);
  pf::SetInputPanelPreference(App.MainWindow, pf::kInputPanelDown);
  pf::ShowInputPanel(false);
  pf::RequestFullScreen(App.MainWindow, pf::kFullScreenHideInputButton);
}

void OnOk(pf::HWin dialog) {
  char16_t typed[kSearchPatternLimit + 1] = {};
  pf::GetDialogItemText(dialog, kSearchPatternBox, typed, kSearchPatternLimit + 1);
  ConvertTypedText(typed);
  if (App.SearchString[0] == 0) {
    CloseDialog(dialog, pf::kIdOk);
    return;
  }
  const int found = SearchAgain(dialog);
  if (found != 0 || HasShutDown()) {
    CloseDialog(dialog, pf::kIdOk);
    return;
  }
  // "Not Found!" has been shown: the text stays, selected, to be corrected.
  pf::SendDialogItemMessage(dialog, kSearchPatternBox, pf::kEditSetSel, 0, -1);
  pf::SetFocus(pf::GetDialogItem(dialog, kSearchPatternBox));
}

}  // namespace

int SearchKeyboardPosition(int dx, int dy) {
  if (dx < 0 || dy < 0 || dx >= kSearchKeyboardWidth || dy >= kSearchKeyboardHeight) return -1;
  const int row = dy / kSearchKeyHeight;
  const int column = dx / kSearchKeyWidth;
  if (row < kKeyRows) {
    // The picture's last column of pixels (its right edge) lies beyond the
    // nine keys.
    if (column >= kKeyColumns) return -1;
    return kKeyColumns * (row + 1) - column;
  }
  if (column < kSpaceBarFirstColumn || column > kSpaceBarLastColumn) return -1;
  return 0;
}

int SearchKeyboardTap(pf::HWin dialog, int x, int y) {
  const int x0 = (kSearchKeyboardLeftUnits * state.horizontalUnit) / 4;
  const int y0 = (kSearchKeyboardTopUnits * state.verticalUnit) / 8;
  const int position = SearchKeyboardPosition(x - x0, y - y0);
  if (position < 0) return 1;
  SearchKeyboardInsert(dialog, position);
  return 0;
}

void SearchKeyboardInsert(pf::HWin dialog, int position) {
  if (pf::GetDialogItem(dialog, kSearchPatternBox) == nullptr) return;
  if (position < 0 || position > kHebrewLetterCount) return;
  char16_t text[2] = {u' ', 0};
  if (position > 0) {
    const auto letter = static_cast<std::uint8_t>(kSearchKeyboardLetters[position - 1]);
    text[0] = static_cast<char16_t>(App.Font.FontAsciiBase + (letter - kBookAlef));
  }
  std::uint32_t before = 0;
  pf::SendDialogItemMessage(dialog, kSearchPatternBox, pf::kEditGetSel, reinterpret_cast<pf::WParam>(&before), 0);
  pf::SendDialogItemMessage(dialog, kSearchPatternBox, pf::kEditReplaceSel, 1, reinterpret_cast<pf::LParam>(text));
  std::uint32_t start = 0;
  pf::SendDialogItemMessage(dialog, kSearchPatternBox, pf::kEditGetSel, reinterpret_cast<pf::WParam>(&start), 0);
  // The caret goes in front of the new character; a full box took none.
  if (start != before + 1) return;
  pf::SendDialogItemMessage(dialog, kSearchPatternBox, pf::kEditSetSel, start - 1, start - 1);
}

pf::LResult SearchDialogProc(pf::HWin dialog, std::uint32_t message, pf::WParam wParam, pf::LParam lParam) {
  switch (message) {
    case pf::kMsgInitDialog:
      InitDialog(dialog);
      if (HasShutDown()) pf::EndDialog(dialog, pf::kIdCancel);
      return 1;
    case pf::kMsgActivate:
      OnActivate(wParam);
      return 0;
    case pf::kMsgCommand:
      switch (wParam & 0xFFFF) {
        case pf::kIdOk:
          OnOk(dialog);
          return 1;
        case pf::kIdCancel:
          CloseDialog(dialog, pf::kIdCancel);
          return 1;
        default:
          return 0;
      }
    case pf::kMsgLButtonDown:
      return SearchKeyboardTap(dialog, LowWord(lParam), HighWord(lParam));
    case pf::kMsgDestroy:
      if (state.font != nullptr) pf::DeleteObject(state.font);
      state.font = nullptr;
      return 1;
    default:
      return 0;
  }
}

void OpenSearchDialog() { pf::RunDialog(kSearchDialogResource, App.MainWindow, SearchDialogProc, 0); }
