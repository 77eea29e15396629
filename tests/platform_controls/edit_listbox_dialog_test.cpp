// The edit and the list box in a dialog made from a template, driven as a
// user would: typing Hebrew into the pattern box, Tab to the list, a key that
// changes the selection (a notice for the dialog), and Return for OK.
#include <string>
#include <vector>

#include "platform/controls/edit.h"
#include "platform/controls/listbox.h"
#include "platform/dialog.h"
#include "platform/message.h"
#include "platform/window.h"
#include "tests/platform_controls/controls_fixture.h"

namespace controls_test {
namespace {

// Control ids shared by the template and Proc: Proc finds each control by its id, and the low word
// of a command's wParam tells which control sent it.
constexpr int kPattern = 1013;
constexpr int kFaces = 1001;

// The edit comes first and has a tab stop, so it gets the focus when the dialog opens, as the test
// checks. The list's notify style makes selection changes reach Proc as commands, and its sort
// style keeps the strings in sorted order rather than in the order Proc adds them.
constexpr pf::DialogItemTemplate kItems[] = {
    {pf::kClassEdit, u"", kPattern,
     pf::kStyleChild | pf::kStyleVisible | pf::kStyleBorder | pf::kStyleTabStop | pf::kEditStyleRight |
         pf::kEditStyleAutoHScroll,
     0, 7, 7, 112, 14},
    {pf::kClassListBox, u"", kFaces,
     pf::kStyleChild | pf::kStyleVisible | pf::kStyleBorder | pf::kStyleVScroll | pf::kStyleTabStop |
         pf::kStyleGroup | pf::kListStyleSort | pf::kListStyleNotify | pf::kListStyleNoIntegralHeight,
     0, 7, 28, 112, 60},
};
constexpr pf::DialogTemplate kDialog{115, pf::kStylePopup | pf::kStyleCaption | pf::kDialogCenter, 0, 0, 0, 126, 100,
                                     u"Corvella", u"System", 8, kItems};

// Proc is a plain function and cannot capture the test's locals, so it records here what the test
// checks after RunDialogFromTemplate returns.
struct Outcome {
  std::u16string pattern;
  std::u16string face;
  std::vector<int> notices;  // list-box notification codes the dialog got
};
Outcome g_outcome;

// Handles only initialisation and commands; returning 0 for everything else leaves it to the
// dialog's default handling.
pf::LResult Proc(pf::HWin dialog, std::uint32_t message, pf::WParam wParam, pf::LParam) {
  switch (message) {
    case pf::kMsgInitDialog:
      for (const char16_t* face : {u"Miriam", u"David", u"Frank"}) {
        // The string literals live for the whole program, so the list gets a pointer that stays
        // valid.
        pf::SendDialogItemMessage(dialog, kFaces, pf::kListAddString, 0, reinterpret_cast<pf::LParam>(face));
      }
      pf::SendDialogItemMessage(dialog, kPattern, pf::kEditLimitText, 33, 0);
      // Returning 1 lets the dialog place the focus itself, which lands on the first tab stop.
      return 1;
    case pf::kMsgCommand:
      // The high word of wParam is the notification code. Every command from the list is kept, so
      // the test's check at the end also proves no other list notice arrived.
      if ((wParam & 0xFFFF) == kFaces) g_outcome.notices.push_back(static_cast<int>(wParam >> 16));
      if ((wParam & 0xFFFF) == pf::kIdOk) {
        g_outcome.pattern = pf::GetDialogItemText(dialog, kPattern);
        const pf::HWin list = pf::GetDialogItem(dialog, kFaces);
        // The test expects the string that sorts first, so the single Down key must select index 0
        // when nothing was selected.
        g_outcome.face = pf::ListBoxGetItemText(list, static_cast<int>(pf::SendMessage(list, pf::kListGetCurSel, 0, 0)));
        // The kIdOk given here becomes RunDialogFromTemplate's return value.
        pf::EndDialog(dialog, pf::kIdOk);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

TEST_F(Controls, EditAndListBoxWorkInADialog) {
  // g_outcome outlives each test, so it is emptied before the dialog runs.
  g_outcome = Outcome{};
  const pf::HWin owner = MakeWindow();
  std::u16string focusClass;
  // The steps are queued before the dialog starts, because RunDialogFromTemplate does not return
  // until EndDialog is called.
  Script({
      [] {
        for (char16_t c : std::u16string(u"\u05E9\u05DC\u05D5\u05DD")) pf::InjectChar(c);
      },
      [&] {
        // Read before Tab moves the focus on to the list.
        focusClass = pf::GetClassName(pf::GetFocus());  // the first tab stop
        pf::InjectKeyDown(pf::kVkTab);
        pf::InjectKeyUp(pf::kVkTab);
      },
      [] {
        pf::InjectKeyDown(pf::kVkDown);
        pf::InjectKeyUp(pf::kVkDown);
      },
      [] {
        // The picture is taken before Return ends the dialog and removes it from the screen.
        SaveScreen("dialog_edit_list");
        pf::InjectKeyDown(pf::kVkReturn);
        pf::InjectKeyUp(pf::kVkReturn);
      },
  });
  EXPECT_EQ(pf::RunDialogFromTemplate(kDialog, owner, Proc, 0), pf::kIdOk);
  EXPECT_EQ(focusClass, std::u16string(pf::kClassEdit));
  EXPECT_EQ(g_outcome.pattern, u"\u05E9\u05DC\u05D5\u05DD");
  EXPECT_EQ(g_outcome.face, u"David");
  EXPECT_EQ(g_outcome.notices, std::vector<int>{static_cast<int>(pf::kListNotifySelChange)});
}

}  // namespace
}  // namespace controls_test
