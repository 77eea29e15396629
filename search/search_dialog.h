#pragma once
// The search dialog (dialog resource 115): the pattern box, typed into with
// the input panel, the desktop keyboard or the SearchKeyboard, a picture of
// the 27 Hebrew letter forms and a space bar (bitmap 119) under it. OK turns
// the typed text into BookCode, stores it as the search pattern and searches
// at once: the dialog closes on a match or an empty pattern, and stays open
// with the text selected after "Not Found!". Cancel changes nothing.
//
// Taps on the keyboard put the character in front of the caret and leave the
// caret before it, so that a word tapped letter by letter runs from right to
// left on the screen, as the stored text of right-to-left paragraphs does.

#include <cstdint>

#include "platform/handles.h"

constexpr unsigned kSearchDialogResource = 115;
constexpr int kSearchPatternBox = 1013;
constexpr unsigned kSearchKeyboardBitmap = 119;
constexpr int kSearchPatternLimit = 33;  // characters of the pattern box

// The keyboard: 154 x 95 pixels at (7, 71) in dialog units; three rows of
// nine keys of 17 x 25 pixels from its top-left corner, key positions 1 to 9
// in the top row from right to left, 10 to 18, 19 to 27 below; the space bar
// (position 0) in the band from y = 75 on, from x = 34 to 118.
constexpr int kSearchKeyboardLeftUnits = 7;
constexpr int kSearchKeyboardTopUnits = 71;
constexpr int kSearchKeyboardWidth = 154;
constexpr int kSearchKeyboardHeight = 95;
constexpr int kSearchKeyWidth = 17;
constexpr int kSearchKeyHeight = 25;
// The letter of key position p (1 to 27) is byte p - 1 of this table: the 27
// letter forms in alphabetical order, each final form after its ordinary form.
inline constexpr char kSearchKeyboardLetters[] = "abcdefghijlkmonqprsutwvxyz{";

// The key position (0 the space bar, 1 to 27 a letter) of a point at (dx, dy)
// from the keyboard's top-left corner; -1 for a point on no key.
int SearchKeyboardPosition(int dx, int dy);

// The dialog's message handler.
pf::LResult SearchDialogProc(pf::HWin dialog, std::uint32_t message, pf::WParam wParam, pf::LParam lParam);

// A tap at (x, y) in the dialog's client area: the key's character goes into
// the pattern box. 0 when the tap hit a key, 1 otherwise.
int SearchKeyboardTap(pf::HWin dialog, int x, int y);

// Puts the character of key position 0 to 27 into the pattern box in place
// of its selection (with undo) and leaves the caret in front of it: the space
// for 0, FontAsciiBase + (letter - 0x61) for a letter. Nothing for another
// position or a dialog without the pattern box, and the caret stays where it
// is when the box is full.
void SearchKeyboardInsert(pf::HWin dialog, int position);

// Command 116: runs the dialog modally, owned by the main window.
void OpenSearchDialog();
