// The resource script: every resource the executable carries, by kind and
// number.
#include "resources/resource_script.h"

#include <array>
#include <cstdint>
#include <vector>

#include "corvella_links.h"
#include "platform/constants.h"
#include "platform/controls/button.h"
#include "platform/controls/edit.h"
#include "platform/controls/listbox.h"
#include "platform/controls/static.h"
#include "platform/dialog.h"
#include "platform/resource.h"
#include "resources/course_data.h"
#include "resources/embedded_files.h"

namespace {

constexpr std::uint16_t kMenuGo = 102;
constexpr std::uint16_t kMenuBarRecordId = 102;
constexpr std::uint16_t kStringGo = 302;
constexpr std::uint16_t kIconProgram = 101;
constexpr std::uint16_t kBitmapToolbar = 114;
constexpr std::uint16_t kBitmapPlusBox = 201;
constexpr std::uint16_t kBitmapMinusBox = 202;
constexpr std::uint16_t kBitmapPage = 203;
constexpr std::uint16_t kBitmapAbout = 113;
constexpr std::uint16_t kBitmapSearchKeyboard = 119;
constexpr std::uint16_t kDialogAbout = 103;
constexpr std::uint16_t kDialogFont = 105;
constexpr std::uint16_t kDialogSearch = 115;
constexpr std::uint16_t kDialogChooseSection = 118;

constexpr std::uint32_t kPopup = 0x0010;
constexpr std::uint32_t kSeparator = 0x0800;

// Menu 102: the "Go" pop-up. The text after the unit 0x08 is the shortcut
// shown at the right edge; the accelerator table below binds the same keys.
constexpr pf::MenuTemplateItem kGoItems[] = {
    {u"&About", 40004, 0, {}},
    {u"Check For &Updates", 129, 0, {}},
    {u"", 0, kSeparator, {}},
    {u"F&ont\x08" u"Ctrl+F", 40006, 0, {}},
    {u"Re&verse", 122, 0, {}},
    {u"", 0, kSeparator, {}},
    {u"&Today\x08" u"Ctrl+Home", 108, 0, {}},
    {u"", 0, kSeparator, {}},
    {u"&Index\x08" u"Ctrl+D", 119, 0, {}},
    {u"&Bookmark", 123, 0, {}},
    {u"&Previous Article", 110, 0, {}},
    {u"&Next Article", 109, 0, {}},
    {u"", 0, kSeparator, {}},
    {u"&Search\x08" u"Alt+F3", 116, 0, {}},
    {u"Search A&gain\x08" u"F3", 117, 0, {}},
    {u"", 0, kSeparator, {}},
    {u"E&xit\x08" u"Ctrl+Q", 40005, 0, {}},
};
constexpr pf::MenuTemplateItem kGoMenu[] = {{u"&Go", 0, kPopup, kGoItems}};
constexpr pf::MenuResource kMenus[] = {{kMenuGo, kGoMenu}};

// Accelerator table 3, loaded by the message loop: the keys the menu's labels
// print, and Ctrl+C (copy the lesson's text, command 131).
constexpr std::uint16_t kAcceleratorTable = 3;
constexpr std::uint8_t kKey = 0x01;      // virtual key
constexpr std::uint8_t kControl = 0x08;
constexpr std::uint8_t kAlt = 0x10;
constexpr std::uint16_t kVkHome = 0x24;
constexpr std::uint16_t kVkF3 = 0x72;
constexpr pf::AcceleratorEntry kGoKeys[] = {
    {kKey | kControl, 'F', 40006},      // Font
    {kKey | kControl, kVkHome, 108},    // Today
    {kKey | kControl, 'D', 119},        // Index
    {kKey | kAlt, kVkF3, 116},          // Search
    {kKey, kVkF3, 117},                 // Search Again
    {kKey | kControl, 'Q', 40005},      // Exit
    {kKey | kControl, 'C', 131},        // Copy the lesson's text
};
constexpr pf::AcceleratorResource kAccelerators[] = {{kAcceleratorTable, kGoKeys}};

// Menu-bar record 102: nine little-endian words. Menu 102, one button: a text
// button (no image) with command 40001, enabled, drop-down and auto-size, its
// text string 302, dropping down pop-up 0 of the menu.
constexpr std::uint16_t kMenuBarWords[] = {102, 1, 0xFFFE, 40001, 0x0004, 0x0018, 302, 0, 0};
constexpr std::array<std::uint8_t, 2 * std::size(kMenuBarWords)> LittleEndian() {
  std::array<std::uint8_t, 2 * std::size(kMenuBarWords)> bytes{};
  for (std::size_t i = 0; i < std::size(kMenuBarWords); ++i) {
    bytes[2 * i] = static_cast<std::uint8_t>(kMenuBarWords[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(kMenuBarWords[i] >> 8);
  }
  return bytes;
}
constexpr auto kMenuBarRecord = LittleEndian();

constexpr pf::StringResource kStrings[] = {{kStringGo, u"Go"}};

const pf::BinaryResource kBitmaps[] = {
    {kBitmapToolbar, kToolbarBmpBytes()},
    {kBitmapPlusBox, kPlusBoxBmpBytes()},
    {kBitmapMinusBox, kMinusBoxBmpBytes()},
    {kBitmapPage, kPageBmpBytes()},
    {kBitmapAbout, kAboutBmpBytes()},
    {kBitmapSearchKeyboard, kSearchKeyboardBmpBytes()},
};

// Dialog 103, the about box: title, picture 113, version, rights notice and
// the owner-drawn link to the web site (the about box draws it and sizes it
// to its text). The picture takes the bitmap's size.
constexpr std::uint32_t kCentredPopup = pf::kStylePopup | pf::kStyleCaption | pf::kStyleSysMenu | pf::kDialogCenter;
constexpr pf::DialogItemTemplate kAboutItems[] = {
    {pf::kClassStatic, u"Corvella Daily Reader", -1,
     pf::kStaticLeft | pf::kStaticNoPrefix | pf::kStyleGroup | pf::kStyleVisible, 0, 7, 7, 81, 8},
    {pf::kClassStatic, u"#113", -1, pf::kStaticBitmap | pf::kStyleVisible, 0, 88, 7, 0, 0},
    // As wide as the notice below it: 45 units hold "Version 1.84b" only in
    // the handheld's narrower system face.
    {pf::kClassStatic, u"Version 1.84b", -1, pf::kStaticLeft | pf::kStyleGroup | pf::kStyleVisible, 0, 7, 24, 80, 8},
    {pf::kClassStatic, u"\u00A9 2008-2026 Tarnwick", -1, pf::kStaticLeft | pf::kStyleGroup | pf::kStyleVisible, 0,
     7, 41, 80, 8},
    {pf::kClassButton, CORVELLA_WEB_SITE_LABEL, 1025, pf::kButtonOwnerDraw | pf::kStyleTabStop | pf::kStyleVisible,
     0, 7, 58, 100, 8},
};

// Dialog 105, "Choose Font": the faces, the sizes, the sample and the two
// encodings offered ("224" and "5D0"). The dialog places the controls again
// for whatever size the shell gives it.
constexpr std::uint32_t kFontList = pf::kListStyleNotify | pf::kStyleVScroll | pf::kStyleBorder | pf::kStyleTabStop |
                                    pf::kStyleGroup | pf::kListStyleNoIntegralHeight | pf::kStyleVisible;
constexpr pf::DialogItemTemplate kFontItems[] = {
    {pf::kClassListBox, u"", 1001, kFontList | pf::kListStyleSort, 0, 7, 7, 107, 94},
    {pf::kClassListBox, u"", 1006, kFontList, 0, 120, 44, 25, 56},
    {pf::kClassEdit, u"", 1002,
     pf::kEditStyleMultiLine | pf::kEditStyleRight | pf::kEditStyleAutoVScroll | pf::kStyleBorder | pf::kStyleTabStop |
         pf::kStyleVisible,
     0, 7, 106, 138, 50},
    {pf::kClassButton, u"224", 1004, pf::kButtonAutoRadio | pf::kStyleVisible, 0, 116, 19, 29, 10},
    {pf::kClassButton, u"5D0", 1005, pf::kButtonAutoRadio | pf::kStyleVisible, 0, 116, 31, 29, 10},
};

// Dialog 115, the search dialog: the label, the pattern box (1013) and the
// keyboard picture 119, which takes the bitmap's size (154 x 95 pixels).
constexpr pf::DialogItemTemplate kSearchItems[] = {
    {pf::kClassStatic, u"Search", -1, pf::kStaticCenter | pf::kStaticNoPrefix | pf::kStyleGroup | pf::kStyleVisible, 0,
     7, 7, 112, 8},
    {pf::kClassEdit, u"", 1013,
     pf::kEditStyleRight | pf::kEditStyleAutoHScroll | pf::kStyleBorder | pf::kStyleTabStop | pf::kStyleVisible, 0,
     7, 21, 112, 43},
    {pf::kClassStatic, u"#119", -1, pf::kStaticBitmap | pf::kStyleVisible, 0, 7, 71, 0, 0},
};

const pf::DialogTemplate kDialogs[] = {
    {kDialogFont, kCentredPopup, pf::kExStyleCaptionOkButton, 0, 0, 152, 167, u"Choose Font", u"System", 8,
     kFontItems},
    {kDialogAbout, kCentredPopup, pf::kExStyleCaptionOkButton, 0, 0, 130, 85, u"Corvella", u"System", 8,
     kAboutItems},
    {kDialogSearch, kCentredPopup, pf::kExStyleCaptionOkButton, 0, 0, 126, 131, u"Corvella", u"System", 8,
     kSearchItems},
    // Dialog 118, "Choose Section": the index, drawn by the program itself in
    // an empty dialog beside its vertical scroll bar.
    {kDialogChooseSection, kCentredPopup | pf::kStyleVScroll, pf::kExStyleCaptionOkButton, 0, 0, 160, 160,
     u"Choose Section", u"System", 8, {}},
};

const pf::BinaryResource kIcons[] = {{kIconProgram, kProgramIconBytes()}};

// The course's lessons and index, then the program's own data.
std::vector<pf::BinaryResource> RcData() {
  const auto course = CourseRcData();
  std::vector<pf::BinaryResource> all(course.begin(), course.end());
  all.push_back({kMenuBarRecordId, kMenuBarRecord});
  return all;
}

const std::vector<pf::BinaryResource> rcdata = RcData();

pf::ResourceTables MakeTables() {
  pf::ResourceTables tables{};
  tables.rcdata = rcdata;
  tables.bitmaps = kBitmaps;
  tables.icons = kIcons;
  tables.strings = kStrings;
  tables.menus = kMenus;
  tables.accelerators = kAccelerators;
  tables.dialogs = kDialogs;
  return tables;
}

const pf::ResourceTables tables = MakeTables();

}  // namespace

void InstallProgramResources() { pf::InstallResources(&tables); }
