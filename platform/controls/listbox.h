#pragma once
// The list box (window class kClassListBox, "LISTBOX"): a column of text
// items, one of which may be selected, drawn through our GDI.
//
// Items. Each item is a text and one word of data (0 when added). With
// kListStyleSort, kListAddString puts a new item in order: after every item
// whose text is not greater, comparing without regard to case (ASCII and
// Latin-1 letters fold; other units compare by value); without it, at the
// end. kListInsertString puts an item at a position and never sorts. Texts
// are copied; kListAddString and kListInsertString read the zero-terminated
// argument up to kListMaxItemText units.
//
// Geometry. Every item is as high as the cell of the control's font
// (kMsgSetFont; the system font without one) unless kListSetItemHeight set a
// height. Items are drawn from the top of the client area, from the top
// index on, with the text kListTextMargin pixels from the left, on one line;
// the selected item in the highlight colours, with a dotted focus frame
// while the control has the focus. The control keeps the size it was given
// (it never shrinks itself to whole items, whatever kListStyleNoIntegralHeight
// says): an item cut by the bottom edge is drawn in part. "A page" is the
// number of whole items that fit (at least 1); the top index runs from 0 to
// count - page. With kStyleVScroll the window's own bar follows the top index
// (range 0 .. count - 1, page as above; without a range it shows no thumb)
// and scrolls the list.
//
// Selection. At most one item is selected (-1: none). The program's calls
// (kListSetCurSel, kListSelectString, adding, deleting) change it without any
// notification; they scroll the selected item into sight.
//
// Input. A press of the stylus takes the focus and selects the item under it;
// dragging selects the item under the stylus, scrolling when it leaves the
// top or bottom edge. Keys: Up / Left and Down / Right one item, Page Up /
// Page Down a page, Home / End the first / last item (from no selection Down
// and Page Down start at the first item). A typed character selects the next
// item (after the selected one, wrapping around) whose text begins with it.
// The mouse wheel (kMsgMouseWheel) scrolls kListWheelLines items a notch
// without changing the selection.
//
// Notifications, to the parent as kMsgCommand (wParam id | code << 16,
// lParam the control): with kListStyleNotify, kListNotifySelChange each time
// the user's stylus or keys change the selection, and kListNotifyDblClk for a
// double tap; always, kListNotifyErrSpace when an item could not be stored
// for lack of memory. (Focus changes are not notified.)
//
// kMsgGetDialogCode: kDlgCodeWantArrows | kDlgCodeWantChars.

#include <cstdint>
#include <string>

#include "platform/handles.h"

namespace pf {

// List-box styles: the low word of the window style; the platform's values.
constexpr std::uint32_t kListStyleNotify = 0x0001;
constexpr std::uint32_t kListStyleSort = 0x0002;
constexpr std::uint32_t kListStyleNoIntegralHeight = 0x0100;

// Results.
constexpr LResult kListError = -1;       // bad index, nothing found, nothing selected
constexpr LResult kListErrorSpace = -2;  // out of memory

// List-box messages, the platform's values. "-1 as an index" is the unit
// 0xFFFFFFFF of the parameter (or any negative int).
// lParam const char16_t*; result the new item's index, or an error.
constexpr std::uint32_t kListAddString = 0x0180;
// wParam the position (-1: the end); lParam the text; result the index.
constexpr std::uint32_t kListInsertString = 0x0181;
// wParam the index; result the number of items left, or kListError.
constexpr std::uint32_t kListDeleteString = 0x0182;
constexpr std::uint32_t kListResetContent = 0x0184;
// wParam an index: 1 when it is selected, 0 when not, kListError for a bad one.
constexpr std::uint32_t kListGetSel = 0x0187;
// wParam the index to select (-1: none); result it, or kListError when the
// index is -1 or out of range (and nothing is selected then).
constexpr std::uint32_t kListSetCurSel = 0x0186;
constexpr std::uint32_t kListGetCurSel = 0x0188;  // kListError when none
// wParam the index, lParam a char16_t buffer that holds kListGetTextLen + 1
// units (the caller sizes it; ListBoxGetItemText does that); the text and a
// 0 are written. Result the length, or kListError.
constexpr std::uint32_t kListGetText = 0x0189;
constexpr std::uint32_t kListGetTextLen = 0x018A;
constexpr std::uint32_t kListGetCount = 0x018B;
// wParam the index after which to start (-1: from the first item), lParam a
// prefix: selects the first item from there on (wrapping around) whose text
// begins with it, without regard to case. Result its index or kListError
// (the selection stays then). An empty prefix matches every item.
constexpr std::uint32_t kListSelectString = 0x018C;
constexpr std::uint32_t kListGetTopIndex = 0x018E;
// As kListSelectString, without selecting.
constexpr std::uint32_t kListFindString = 0x018F;
// wParam the index; result 0, or kListError for a bad index.
constexpr std::uint32_t kListSetTopIndex = 0x0197;
// wParam the index, lParam Rect*: its rectangle in client coordinates
// (possibly outside the client area). Result 1 or kListError.
constexpr std::uint32_t kListGetItemRect = 0x0198;
constexpr std::uint32_t kListGetItemData = 0x0199;  // wParam the index
constexpr std::uint32_t kListSetItemData = 0x019A;  // wParam the index, lParam the data
// wParam 0, lParam the height (1 .. 255); result 0 or kListError.
constexpr std::uint32_t kListSetItemHeight = 0x01A0;
constexpr std::uint32_t kListGetItemHeight = 0x01A1;
// As kListFindString, for a text equal to lParam without regard to case.
constexpr std::uint32_t kListFindStringExact = 0x01A2;
// lParam a client point x | y << 16; result the nearest item's index in the
// low word, and 1 in the high word when the point is outside every item.
constexpr std::uint32_t kListItemFromPoint = 0x01A9;

// Notification codes (high word of kMsgCommand's wParam), the platform's values.
constexpr std::uint32_t kListNotifyErrSpace = 0xFFFE;  // -2 in 16 bits
constexpr std::uint32_t kListNotifySelChange = 1;
constexpr std::uint32_t kListNotifyDblClk = 2;

constexpr int kListTextMargin = 2;
constexpr int kListWheelLines = 3;
constexpr std::size_t kListMaxItemText = 4096;

// Registers the list-box class unless it is there. False when it can't be.
bool EnsureListBoxClass();

// The text of item `index` (kListGetTextLen, then kListGetText into a buffer
// of the right size); empty for a bad control or index.
std::u16string ListBoxGetItemText(HWin list, int index);

}  // namespace pf
