#pragma once
// The "Choose Section" dialog (DIALOG 118): the index list drawn by the
// program itself in an empty modal dialog, with the bookmarks section on top
// and the current lesson's entry opened. A tap on a lesson line ends the
// dialog with that lesson; a tap on a heading opens or closes its section; the
// list scrolls with the vertical scroll bar and the up, down, page-up and
// page-down keys (one line each).
//
// IndexDialog is the one record of the open dialog (the dialog is not
// re-entrant), cleared each time it opens. It owns the list and the dialog's
// drawing context until the dialog is destroyed.

#include <cstdint>

#include "app/app_state.h"
#include "index/index_list.h"
#include "platform/handles.h"

constexpr unsigned kIndexDialogId = 118;
constexpr std::uint16_t kIndexInitialLines = 100;
// The shared full-screen set-up: sized to the screen, input panel lowered,
// no menu bar.
constexpr std::uint32_t kIndexDialogInitFlags = 30;

struct IndexDialogState {
  std::uint16_t result;        // the lesson to return; the current one at first
  pf::HWin window;
  pf::HDc dc;                  // the dialog's own, released when it is destroyed
  pf::Rect clientRect;         // the client area beside the scroll bar
  IndexList* list;             // owned; null when it could not be made
  const FontBlock* fontBlock;  // the caller's, not owned
};

extern IndexDialogState IndexDialog;

// Runs the dialog modally over `owner` for the current lesson `lesson` with
// the font of `block`. Returns the lesson of the tapped line, `lesson` when
// the dialog was closed with OK (or could not be shown), 0 when cancelled.
std::uint16_t ChooseSection(pf::HInstance instance, pf::HWin owner, std::uint16_t lesson, const FontBlock* block);

// The main window's index commands: the dialog over MainWindow for Lesson;
// a lesson chosen that differs from Lesson is shown.
void ChooseSectionCommand(pf::HWin window);

// Loads the index, puts the bookmarks section in front, makes and lays out the
// list in IndexDialog's client rectangle, opens the current lesson's entry and
// sets the scroll bar.
void BuildIndexList();

// The dialog's vertical scroll bar from the list: range 0 to maxTopLine,
// position topLine (0 to 0 without a list).
void UpdateIndexScrollBar();

// The dialog procedure.
pf::LResult IndexDialogProc(pf::HWin dialog, std::uint32_t message, pf::WParam wParam, pf::LParam lParam);
