#pragma once
// The program's resources. They are compiled into the executable: the resource
// script (resources/) installs its tables once at start, before anything looks a
// resource up; tests install tables of their own. Nothing is read from files.
//
// Lookups return pointers into the installed tables; the tables are static and
// outlive every caller, so nothing returned here is ever freed.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace pf {

struct BinaryResource {
  std::uint16_t id = 0;
  std::span<const std::uint8_t> bytes;
};

struct StringResource {
  std::uint16_t id = 0;
  std::u16string_view text;
};

// Menus. A menu resource is a list of items; an item with kMenuPopup (menu.h,
// 0x0010) in its flags heads a pop-up whose items are `popup`, and so on
// down (at most kMaxMenuDepth levels; deeper templates fail to load). Other
// flag bits: kMenuSeparator (0x0800; text and id unused), kMenuChecked
// (0x0008), kMenuGrayed (0x0001). The text of an item may hold '&' before the
// mnemonic letter ("&&" is a plain '&') and, after a unit 0x08, a shortcut
// label drawn right-aligned. Example:
//   constexpr pf::MenuTemplateItem kFileItems[] = {
//       {u"&Open\x08" u"Ctrl+O", 101, 0, {}},
//       {u"", 0, 0x0800, {}},
//       {u"E&xit", 102, 0, {}}};
//   constexpr pf::MenuTemplateItem kMenu[] = {{u"&File", 0, 0x0010, kFileItems}};
//   ... pf::MenuResource{200, kMenu} ...
struct MenuTemplateItem {
  std::u16string_view text;
  std::uint16_t id = 0;       // command id (0 for pop-ups and separators)
  std::uint32_t flags = 0;    // kMenu* item flags (menu.h)
  std::span<const MenuTemplateItem> popup;  // the pop-up's items
};
constexpr int kMaxMenuDepth = 8;

struct MenuResource {
  std::uint16_t id = 0;
  std::span<const MenuTemplateItem> items;  // the top level (a bar's pop-ups)
};

// Accelerator tables: a key with its modifiers (kAccel* flags, constants.h)
// and the command it gives. The modifiers must match exactly: Ctrl+F is not
// Ctrl+Shift+F.
struct AcceleratorEntry {
  std::uint8_t flags = 0;     // kAccelVirtualKey, plus kAccelShift / kAccelControl / kAccelAlt
  std::uint16_t key = 0;      // virtual key
  std::uint16_t command = 0;  // the command id sent with kMsgCommand
};

struct AcceleratorResource {
  std::uint16_t id = 0;
  std::span<const AcceleratorEntry> entries;
};

// Dialog templates. Positions and sizes are in dialog units of the template's
// font (see dialog.h: a horizontal unit is a quarter of the font's average
// character width, a vertical unit an eighth of its height); x, y of a
// control are in the dialog's client area, cx, cy its size. The dialog's own
// size is its client area. A control's class is one of kClassStatic,
// kClassButton, kClassEdit, kClassListBox (constants.h) or another registered
// class; kStyleChild is added to its style. A static picture (kStaticBitmap,
// static.h) names its bitmap resource in its text as "#" and the number, e.g.
// u"#113"; it takes the bitmap's size. Example:
//   constexpr pf::DialogItemTemplate kAboutItems[] = {
//       {pf::kClassStatic, u"Corvella", -1, pf::kStaticLeft | pf::kStyleGroup, 0, 7, 7, 81, 8},
//       {pf::kClassButton, u"OK", 1, pf::kButtonDefPush | pf::kStyleTabStop, 0, 7, 58, 40, 12}};
//   constexpr pf::DialogTemplate kAbout{103, pf::kStylePopup | pf::kStyleCaption, 0,
//       0, 0, 130, 85, u"Corvella", u"System", 8, kAboutItems};
struct DialogItemTemplate {
  std::u16string_view className;
  std::u16string_view text;
  int id = -1;               // -1 (or any id) for a control nobody asks for
  std::uint32_t style = 0;   // kStyle* | the control's own styles
  std::uint32_t exStyle = 0;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
};

struct DialogTemplate {
  std::uint16_t id = 0;
  std::uint32_t style = 0;    // kStyle* | kDialog* (dialog.h)
  std::uint32_t exStyle = 0;  // kExStyle*, e.g. kExStyleCaptionOkButton
  int x = 0;                  // ignored with kDialogCenter
  int y = 0;
  int cx = 0;
  int cy = 0;
  std::u16string_view caption;
  std::u16string_view fontFace = u"System";  // "System": the platform's system face
  int fontPoints = 8;
  std::span<const DialogItemTemplate> items;
};

// One table per kind of resource. Kinds that later areas need (menus, dialog
// templates) are added here as members of their own.
struct ResourceTables {
  std::span<const BinaryResource> rcdata;   // raw data by number
  std::span<const BinaryResource> bitmaps;  // BMP files, as stored on disk
  std::span<const BinaryResource> icons;    // icon files
  std::span<const StringResource> strings;  // string table
  std::span<const MenuResource> menus;      // menu templates (LoadMenu in menu.h)
  std::span<const AcceleratorResource> accelerators;  // LoadAccelerators (message.h)
  std::span<const DialogTemplate> dialogs;  // dialog templates (dialog.h)
};

// Installs the tables every later lookup reads. The pointer is kept, not
// copied: the tables must live as long as the program (or the test). Passing
// null uninstalls them, after which every lookup finds nothing.
void InstallResources(const ResourceTables* tables);

// The RCDATA resource with this number, or null when there is none.
const BinaryResource* FindRcData(unsigned id);
// The bitmap resource with this number, or null.
const BinaryResource* FindBitmapResource(unsigned id);
// The icon resource with this number, or null.
const BinaryResource* FindIconResource(unsigned id);
// The string with this number, or null.
const StringResource* FindStringResource(unsigned id);
// The menu template with this number, or null.
const MenuResource* FindMenuResource(unsigned id);
// The accelerator table with this number, or null.
const AcceleratorResource* FindAcceleratorResource(unsigned id);
// The dialog template with this number, or null.
const DialogTemplate* FindDialogResource(unsigned id);
// Every installed dialog template (empty when none are installed).
std::span<const DialogTemplate> DialogResources();

}  // namespace pf
