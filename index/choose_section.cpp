// The "Choose Section" dialog: opening, its message handling and the scroll bar.

#include "index/choose_section.h"

#include "app/startup.h"
#include "calendar/show_lesson.h"
#include "content/lesson_container.h"
#include "content/lesson_resource.h"
#include "dialogs/full_screen_dialog.h"
#include "index/bookmarks.h"
#include "platform/constants.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/system.h"
#include "platform/window.h"

// Read by the procedure and helpers in place of the dialog's parameter (RunDialog gets 0); cleared
// again after each run, so UpdateIndexScrollBar does nothing between runs.
IndexDialogState IndexDialog;

namespace {

// The low and high 16 bits of a packed message parameter, each as 0 to 65535: 0x01E000F0 gives 240
// and 480.
int LowWord(std::uintptr_t value) { return static_cast<int>(value & 0xFFFF); }
int HighWord(std::uintptr_t value) { return static_cast<int>((value >> 16) & 0xFFFF); }

// The client rectangle beside the vertical scroll bar. The platform leaves the
// bar out of the client area of a window that has one (our template asks for
// it); only a window without it gets the bar's width taken off here.
pf::Rect ListArea(pf::HWin dialog) {
  pf::Rect rect{};
  pf::GetClientRect(dialog, &rect);
  if ((pf::GetWindowStyle(dialog) & pf::kStyleVScroll) == 0) {
    // std::max keeps the rectangle from turning inside out when the client is narrower than the
    // bar: a width of 10 with a 13-pixel bar leaves right equal to left.
    rect.right = std::max(rect.left, rect.right - pf::GetSystemMetrics(pf::kMetricVScrollWidth));
  }
  return rect;
}

// Window, context and list area are set before BuildIndexList, which makes the list with them and
// ends with UpdateIndexScrollBar, a call that does nothing while the window is null.
void Initialise(pf::HWin dialog) {
  IndexDialog.window = dialog;
  IndexDialog.dc = pf::GetDc(dialog);
  IndexDialog.clientRect = ListArea(dialog);
  BuildIndexList();
  // Out of memory: the program is closing (its quit message ends this
  // dialog's loop); nothing more is set up.
  if (HasShutDown()) return;
  InitFullScreenDialog(dialog, kIndexDialogInitFlags);
}

void Resize(pf::HWin dialog, pf::LParam size) {
  IndexDialog.clientRect = ListArea(dialog);
  IndexList* list = IndexDialog.list;
  if (list == nullptr) return;
  // The open and visible state is taken before SetIndexListSize and put back after it, so sections
  // opened before the resize are opened again; a null snapshot restores nothing.
  ExpandPair* state = CaptureExpandState(list);
  SetIndexListSize(list, LowWord(static_cast<std::uintptr_t>(size)), HighWord(static_cast<std::uintptr_t>(size)));
  RestoreExpandState(list, state);
  ReleaseBlock(state);
  // When all lines fit there is no scroll range to undo an earlier offset, so the list goes back
  // to its first line.
  if (list->maxTopLine == 0) list->topLine = 0;
  PaintIndexList(list, true);
  UpdateIndexScrollBar();
}

int ScrollDelta(int request, int position) {
  const IndexList* list = IndexDialog.list;
  if (list == nullptr) return 0;
  switch (static_cast<std::uint32_t>(request)) {
    case pf::kScrollLineUp: return -1;
    case pf::kScrollLineDown: return 1;
    case pf::kScrollPageUp: return -list->paintedCount;
    case pf::kScrollPageDown: return list->paintedCount;
    case pf::kScrollThumbPosition:
    case pf::kScrollThumbTrack: return position - list->topLine;
    case pf::kScrollTop: return -list->topLine;
    case pf::kScrollBottom: return 1;  // one line, not to the end
    default: return 0;
  }
}

}  // namespace

// The result starts as the current lesson, so OK returns it unchanged; Cancel sets 0 and a tapped
// lesson line replaces it. It is read before the record is cleared.
std::uint16_t ChooseSection(pf::HInstance /*instance*/, pf::HWin owner, std::uint16_t lesson, const FontBlock* block) {
  IndexDialog = IndexDialogState{};
  IndexDialog.fontBlock = block;
  IndexDialog.result = lesson;
  pf::RunDialog(kIndexDialogId, owner, IndexDialogProc, 0);
  const std::uint16_t result = IndexDialog.result;
  IndexDialog = IndexDialogState{};
  return result;
}

void ChooseSectionCommand(pf::HWin window) {
  const std::uint16_t lesson = ChooseSection(App.Instance, App.MainWindow, App.Lesson, &App.Font);
  if (HasShutDown()) return;
  if (lesson > 0 && lesson != App.Lesson) ShowLesson(window, lesson);
}

void BuildIndexList() {
  std::uint16_t plainLength = 0;
  std::uint8_t* document = LoadLessonDocument(kIndexLesson, nullptr, &plainLength);
  // The readable size handed on is the plain length plus 2 bytes; without a document it is 0, so
  // no walk reads anything.
  std::size_t size = document != nullptr ? std::size_t{plainLength} + 2 : 0;
  if (HasShutDown()) {
    ReleaseBlock(document);
    return;
  }
  // PrependBookmarks may return a new joined document and release the one handed in, so both the
  // pointer and the size are replaced.
  document = PrependBookmarks(document, &size);
  if (HasShutDown()) {
    ReleaseBlock(document);
    return;
  }
  const pf::Rect& r = IndexDialog.clientRect;
  IndexDialog.list = CreateIndexList(IndexDialog.dc, &r, IndexDialog.fontBlock, kIndexInitialLines);
  if (IndexDialog.list == nullptr) {
    // No drawing context or no memory: the dialog shows nothing and can
    // still be closed.
    ReleaseBlock(document);
    return;
  }
  if (LayoutIndexList(IndexDialog.list, document, size, false) == kIndexRefused) ReleaseBlock(document);
  if (HasShutDown()) return;
  // result still holds the current lesson here; opening its entry changes the visible lines, so
  // the scroll bar is set afterwards.
  OpenLessonEntry(IndexDialog.list, IndexDialog.result);
  UpdateIndexScrollBar();
}

void UpdateIndexScrollBar() {
  if (IndexDialog.window == nullptr) return;
  const IndexList* list = IndexDialog.list;
  pf::ScrollInfo info;
  info.mask = pf::kScrollInfoRange | pf::kScrollInfoPosition;
  info.min = 0;
  info.max = list != nullptr ? list->maxTopLine : 0;
  info.position = list != nullptr ? list->topLine : 0;
  pf::SetScrollInfo(IndexDialog.window, pf::kBarVertical, info, true);
}

pf::LResult IndexDialogProc(pf::HWin dialog, std::uint32_t message, pf::WParam wParam, pf::LParam lParam) {
  IndexList* list = IndexDialog.list;
  switch (message) {
    case pf::kMsgInitDialog:
      Initialise(dialog);
      return 0;  // the focus was not set
    case pf::kMsgSize:
      Resize(dialog, lParam);
      return 0;
    case pf::kMsgPaint:
      PaintIndexList(list, true);
      return 0;  // the default handling validates the window
    // Only the list area is painted white, then invalidated without erasing so the paint message
    // draws the lines over it; result 1 reports the background erased.
    case pf::kMsgEraseBackground: {
      const auto dc = reinterpret_cast<pf::HDc>(wParam);
      pf::FillRect(dc, IndexDialog.clientRect, pf::GetStockObject(pf::StockObject::WhiteBrush));
      pf::InvalidateRect(dialog, &IndexDialog.clientRect, false);
      pf::SetDialogMessageResult(dialog, 1);
      return 1;
    }
    case pf::kMsgActivate:
      if (LowWord(wParam) == static_cast<int>(pf::kActivateActive) && TaskBar != nullptr) {
        pf::ShowWindow(TaskBar, pf::kShowHide);
      }
      return 0;
    case pf::kMsgKeyDown:
      switch (static_cast<std::uint32_t>(wParam)) {
        case pf::kVkPrior:
        case pf::kVkUp:
          ScrollIndexList(list, -1);
          break;
        case pf::kVkNext:
        case pf::kVkDown:
          ScrollIndexList(list, 1);
          break;
        default:
          return 1;
      }
      UpdateIndexScrollBar();
      return 0;
    case pf::kMsgVScroll: {
      const auto w = static_cast<std::uintptr_t>(wParam);
      // The thumb position is the high word read as signed 16 bits, so 0xFFFF becomes -1.
      const int delta = ScrollDelta(LowWord(w), static_cast<std::int16_t>(HighWord(w)));
      if (delta != 0) ScrollIndexList(list, delta);
      pf::DefaultWindowProc(dialog, message, wParam, lParam);
      if (delta != 0) UpdateIndexScrollBar();
      return 1;
    }
    case pf::kMsgLButtonDown: {
      const auto l = static_cast<std::uintptr_t>(lParam);
      // Only a positive hit ends the dialog and becomes the returned lesson; 0 or less leaves the
      // dialog open.
      const int hit = HitTestIndexList(list, LowWord(l), HighWord(l));
      if (hit > 0) {
        IndexDialog.result = static_cast<std::uint16_t>(hit);
        pf::EndDialog(dialog, pf::kIdOk);
      } else {
        // A toggled heading (also one numbered 0) or a tap below the lines:
        // the range follows the visible lines.
        UpdateIndexScrollBar();
      }
      return 0;
    }
    case pf::kMsgCommand:
      switch (LowWord(static_cast<std::uintptr_t>(wParam))) {
        case pf::kIdOk:
          pf::EndDialog(dialog, pf::kIdOk);
          return 1;
        case pf::kIdCancel:
          IndexDialog.result = 0;
          pf::EndDialog(dialog, pf::kIdCancel);
          return 1;
        default:
          return 0;
      }
    case pf::kMsgDestroy:
      if (IndexDialog.dc != nullptr) pf::ReleaseDc(dialog, IndexDialog.dc);
      IndexDialog.dc = nullptr;
      DestroyIndexList(IndexDialog.list, true);
      IndexDialog.list = nullptr;
      return 0;
    default:
      return 0;
  }
}
