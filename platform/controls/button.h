#pragma once
// The button control (class kClassButton): push buttons, the default push
// button, owner-drawn buttons, check boxes and radio buttons.
//
// A tap (down and up on the button) or Space while it has the focus clicks
// it: an auto check box toggles, an auto radio button checks itself and
// clears the other auto radio buttons of its group (siblings from the
// nearest one with kStyleGroup at or before it up to the next one with
// kStyleGroup), and the parent gets kMsgCommand with wParam id |
// kButtonClicked << 16 and lParam the button. kMsgButtonClick does the same
// from code. A disabled button takes nothing.
//
// Owner-drawn (kButtonOwnerDraw): the button fills itself white, then asks its
// parent to draw it with kMsgDrawItem, wParam its id and lParam a DrawItemInfo
// holding its drawing context (clipped to the button, with the button's font
// selected) and client rectangle. The other kinds draw themselves in the control's font (kMsgSetFont).

#include <cstdint>

#include "platform/handles.h"

namespace pf {

// Styles (low nibble: the kind).
constexpr std::uint32_t kButtonPush = 0x0000;
constexpr std::uint32_t kButtonDefPush = 0x0001;
constexpr std::uint32_t kButtonCheckBox = 0x0002;
constexpr std::uint32_t kButtonAutoCheckBox = 0x0003;
constexpr std::uint32_t kButtonRadio = 0x0004;
constexpr std::uint32_t kButtonAutoRadio = 0x0009;
constexpr std::uint32_t kButtonOwnerDraw = 0x000B;
constexpr std::uint32_t kButtonKindMask = 0x000F;
constexpr std::uint32_t kButtonLeftText = 0x0020;  // the box or circle right of the text

// Messages. Get check: result kButton{Unchecked,Checked}. Set check: wParam
// the state (the button repaints when it changes). Get state: the check
// state | kButtonPushed while pressed | kButtonFocused. Set state: wParam
// nonzero shows it pressed. Set style: wParam the style's low word, lParam
// nonzero repaints. Click: as a tap.
constexpr std::uint32_t kMsgButtonGetCheck = 0x00F0;
constexpr std::uint32_t kMsgButtonSetCheck = 0x00F1;
constexpr std::uint32_t kMsgButtonGetState = 0x00F2;
constexpr std::uint32_t kMsgButtonSetState = 0x00F3;
constexpr std::uint32_t kMsgButtonSetStyle = 0x00F4;
constexpr std::uint32_t kMsgButtonClick = 0x00F5;

constexpr unsigned kButtonUnchecked = 0;
constexpr unsigned kButtonChecked = 1;
constexpr unsigned kButtonPushed = 0x0004;
constexpr unsigned kButtonFocused = 0x0008;

// Notification (high word of kMsgCommand's wParam).
constexpr std::uint32_t kButtonClicked = 0;

// What kMsgDrawItem's lParam points to (valid during that message only).
constexpr unsigned kOwnerDrawButton = 4;     // controlType
constexpr unsigned kOwnerDrawEntire = 0x0001;  // itemAction
constexpr unsigned kOwnerDrawSelected = 0x0001;  // itemState: pressed
constexpr unsigned kOwnerDrawDisabled = 0x0004;
constexpr unsigned kOwnerDrawFocus = 0x0010;
struct DrawItemInfo {
  unsigned controlType = 0;
  unsigned controlId = 0;
  unsigned itemId = 0;
  unsigned itemAction = 0;
  unsigned itemState = 0;
  HWin item = nullptr;
  HDc dc = nullptr;
  Rect rect;  // the control's client rectangle, in dc's coordinates
  std::uintptr_t itemData = 0;
};

// Registers the class unless it is; false when it can't be.
bool RegisterButtonControlClass();

}  // namespace pf
