#pragma once
// The edit control (window class kClassEdit, "EDIT"): a box of text the user
// types into, single-line or with several lines, drawn through our GDI.
//
// Kinds. Without kEditStyleMultiLine the control holds one line that scrolls
// horizontally to keep the caret in sight (it always scrolls, with or without
// kEditStyleAutoHScroll). With it the text wraps at the width of the box,
// breaking after the last space that fits (or inside a word longer than a
// line), starts a new line at each line break ("\r\n" or "\n"), and scrolls
// vertically to keep the caret in sight (always, with or without
// kEditStyleAutoVScroll); a kStyleVScroll bar follows the lines. Each line is
// placed by kEditStyleLeft / Center / Right. The text is drawn in logical
// order, one code point after another, as the platform draws every run.
// kStyleBorder gives the one-pixel frame of the window system; inside the
// client area the text keeps kEditMarginX pixels from the sides and
// kEditMarginY from the top. The caret (one pixel wide, a line high) and the
// selection (highlighted) show while the control has the focus; the selection
// also without it under kEditStyleNoHideSel.
//
// Text. The initial text is the window title given to CreateWindow; then
// kMsgSetText / kMsgGetText / kMsgGetTextLength (so SetWindowText and
// GetWindowText) reach the control's own text. Setting the text puts the
// caret at 0, forgets the undo and clears the modified flag; the length limit
// does not apply to it (as on the handheld). Everything the user types,
// pastes or a program puts in with kEditReplaceSel is held to the limit: what
// does not fit is dropped and the parent gets kEditNotifyMaxText.
//
// Positions are indices of UTF-16 units, 0 .. length. The selection has an
// anchor and the caret (its moving end); kEditGetSel gives it ordered.
//
// Keys (kMsgKeyDown; Shift extends the selection): Left / Right one place
// (Up / Down too on a single line); Up / Down a line and Page Up / Page Down
// a page on several lines; Home / End to the line's start / end (Control:
// the text's); Delete the selection or the character after the caret
// (Shift+Delete cuts); Control+C or Control+Insert copies; Control+X cuts;
// Control+V or Shift+Insert pastes; Control+Z undoes; Control+A selects all.
// Characters (kMsgChar): Backspace (0x08) deletes the selection or the
// character before the caret; Return (0x0D) starts a new line ("\r\n") on
// several lines and is ignored on one; other units below 0x20 and 0x7F are
// ignored; every other unit, Hebrew letters included, replaces the selection.
// A read-only control (kEditStyleReadOnly) moves and selects but changes
// nothing. Pasting on a single line takes the clipboard's text up to its
// first line break.
//
// Undo keeps one step: the last replacement (typing in one run counts as one
// step), with what it removed. Undoing puts the removed text back, selected,
// and turns the step around, so a second undo redoes it. kEditReplaceSel with
// "can undo" false, and setting the text, forget the step.
//
// Stylus: a press takes the focus and puts the caret at the nearest place
// (Shift held: extends the selection); dragging extends the selection and
// scrolls at the edges. The mouse wheel (kMsgMouseWheel) scrolls a box of
// several lines by kEditWheelLines lines a notch; a single line passes it on
// to the default procedure.
//
// Notifications go to the parent as kMsgCommand, wParam id | code << 16,
// lParam the control, sent after the control's state is complete:
//   kEditNotifySetFocus / KillFocus  when the focus comes / goes
//   kEditNotifyUpdate, then Change   after each change of the text by the user
//                                    or a program (not kMsgSetText on several
//                                    lines: there only Update)
//   kEditNotifyMaxText               text was cut to the limit
//   kEditNotifyErrSpace              out of memory; nothing changed
//   kEditNotifyVScroll               the kStyleVScroll bar or the wheel
//                                    scrolled the lines
//
// kMsgGetDialogCode: kDlgCodeWantChars | kDlgCodeHasSetSel |
// kDlgCodeWantArrows, plus kDlgCodeWantAllKeys for several lines with
// kEditStyleWantReturn (otherwise Return is the dialog's).
//
// kMsgSetFont (wParam the font, not owned: the caller keeps it alive while
// the control uses it; null: the system font; lParam nonzero: redraw now) and
// kMsgGetFont (the font given, 0 for the system font).

#include <cstdint>

#include "platform/handles.h"

namespace pf {

// Edit styles: the low word of the window style; the platform's values.
constexpr std::uint32_t kEditStyleLeft = 0x0000;
constexpr std::uint32_t kEditStyleCenter = 0x0001;
constexpr std::uint32_t kEditStyleRight = 0x0002;
constexpr std::uint32_t kEditStyleMultiLine = 0x0004;
constexpr std::uint32_t kEditStyleAutoVScroll = 0x0040;
constexpr std::uint32_t kEditStyleAutoHScroll = 0x0080;
constexpr std::uint32_t kEditStyleNoHideSel = 0x0100;
constexpr std::uint32_t kEditStyleReadOnly = 0x0800;
constexpr std::uint32_t kEditStyleWantReturn = 0x1000;

// Edit messages, the platform's values. "-1 as an index" is the unit
// 0xFFFFFFFF of the parameter (or any negative int).
// wParam, lParam: std::uint32_t* for the start and the end, each may be null;
// result: start | end << 16 (each cut to 0xFFFF).
constexpr std::uint32_t kEditGetSel = 0x00B0;
// wParam the anchor, lParam the caret. (0, -1) selects all; an anchor of -1
// removes the selection and keeps the caret; any other index beyond the text
// (or negative) means the end. Scrolls the caret into sight.
constexpr std::uint32_t kEditSetSel = 0x00B1;
constexpr std::uint32_t kEditScrollCaret = 0x00B7;
constexpr std::uint32_t kEditGetModify = 0x00B8;  // result 1 when changed since set
constexpr std::uint32_t kEditSetModify = 0x00B9;  // wParam the flag
constexpr std::uint32_t kEditGetLineCount = 0x00BA;  // display lines (1 for one line)
// wParam a line (-1: the caret's); result the index of its first unit, -1
// when there is no such line.
constexpr std::uint32_t kEditLineIndex = 0x00BB;
// wParam an index; result the length of its line without the break.
constexpr std::uint32_t kEditLineLength = 0x00C1;
// wParam 1: can be undone; lParam const char16_t* (0-terminated; null: empty).
// Replaces the selection, held to the limit; the caret follows the new text.
constexpr std::uint32_t kEditReplaceSel = 0x00C2;
// wParam the most units the user may bring the text to; 0: kEditDefaultLimit.
constexpr std::uint32_t kEditLimitText = 0x00C5;
constexpr std::uint32_t kEditCanUndo = 0x00C6;
constexpr std::uint32_t kEditUndo = 0x00C7;       // result 1 when a step was undone
// wParam an index (-1: the caret); result its display line.
constexpr std::uint32_t kEditLineFromChar = 0x00C9;
constexpr std::uint32_t kEditEmptyUndoBuffer = 0x00CD;
// Result: the top line shown (several lines) or the first unit shown (one line).
constexpr std::uint32_t kEditGetFirstVisibleLine = 0x00CE;
constexpr std::uint32_t kEditSetReadOnly = 0x00CF;  // wParam the flag
constexpr std::uint32_t kEditGetLimitText = 0x00D5;
// wParam an index 0 .. length; result the client point of the place before
// it (x | y << 16, 16 bits each, signed), -1 for an index beyond the text.
constexpr std::uint32_t kEditPosFromChar = 0x00D6;
// lParam a client point x | y << 16; result the nearest index | its line << 16.
constexpr std::uint32_t kEditCharFromPos = 0x00D7;

// Clipboard messages any window may be sent; the edit acts on them (cut and
// clear delete the selection, paste replaces it; undo as kEditUndo).
constexpr std::uint32_t kMsgCut = 0x0300;
constexpr std::uint32_t kMsgCopy = 0x0301;
constexpr std::uint32_t kMsgPaste = 0x0302;
constexpr std::uint32_t kMsgClear = 0x0303;
constexpr std::uint32_t kMsgUndo = 0x0304;

// Notification codes (high word of kMsgCommand's wParam), the platform's values.
constexpr std::uint32_t kEditNotifySetFocus = 0x0100;
constexpr std::uint32_t kEditNotifyKillFocus = 0x0200;
constexpr std::uint32_t kEditNotifyChange = 0x0300;
constexpr std::uint32_t kEditNotifyUpdate = 0x0400;
constexpr std::uint32_t kEditNotifyErrSpace = 0x0500;
constexpr std::uint32_t kEditNotifyMaxText = 0x0501;
constexpr std::uint32_t kEditNotifyVScroll = 0x0602;

// The limit a new control has, and what kEditLimitText 0 sets.
constexpr int kEditDefaultLimit = 30000;
constexpr int kEditMarginX = 2;
constexpr int kEditMarginY = 1;
constexpr int kEditWheelLines = 3;

// Registers the edit class unless it is there. False when it can't be.
bool EnsureEditClass();

}  // namespace pf
