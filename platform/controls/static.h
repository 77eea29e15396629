#pragma once
// The static control (class kClassStatic): a line or a few lines of text, or
// a picture. It takes no input: the stylus passes through it to the window
// below (kHitTransparent), which is how a dialog sees taps on a picture.
//
// Text: drawn in the control's font (kMsgSetFont; the stock system font
// until one is given), black on white, aligned left, centred or right by the
// style, broken between words into lines that fit the width (not with
// kStaticLeftNoWrap), each line as high as the font's cell. Without
// kStaticNoPrefix a '&' marks the next character as a mnemonic and is not
// shown ("&&" shows one '&'); with it the text is drawn exactly as it stands.
// Before painting, the control asks its parent with kMsgCtlColorStatic
// (wParam the drawing context, lParam the control) for a background brush; a
// parent that returns none gets white.
//
// Picture (kStaticBitmap): the text names the bitmap resource, "#" and its
// number ("#119"); the control loads it when created, takes the bitmap's
// size, draws it at its top-left corner and deletes it when destroyed. A
// missing resource leaves the control empty. kMsgStaticSetImage gives it a
// bitmap of the caller's instead (not owned; the control resizes to it).

#include <cstdint>

namespace pf {

// Styles (low bits: the kind).
constexpr std::uint32_t kStaticLeft = 0x0000;
constexpr std::uint32_t kStaticCenter = 0x0001;
constexpr std::uint32_t kStaticRight = 0x0002;
constexpr std::uint32_t kStaticBitmap = 0x000E;
constexpr std::uint32_t kStaticLeftNoWrap = 0x000C;
constexpr std::uint32_t kStaticKindMask = 0x001F;
constexpr std::uint32_t kStaticNoPrefix = 0x0080;
constexpr std::uint32_t kStaticNotify = 0x0100;  // takes taps and sends kStaticClicked
constexpr std::uint32_t kStaticCenterImage = 0x0200;

// Messages. Set image: wParam kImageBitmap, lParam the HBitmap (null removes
// it); the result is the previous one. Get image: wParam kImageBitmap.
constexpr std::uint32_t kMsgStaticSetImage = 0x0172;
constexpr std::uint32_t kMsgStaticGetImage = 0x0173;
constexpr std::uint32_t kImageBitmap = 0;

// Notification (high word of kMsgCommand's wParam) with kStaticNotify.
constexpr std::uint32_t kStaticClicked = 0;

// Registers the class unless it is; false when it can't be.
bool RegisterStaticControlClass();

}  // namespace pf
