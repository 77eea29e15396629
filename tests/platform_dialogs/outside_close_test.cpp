// A close from outside (the desktop window, a signal, the script's `quit`:
// all InjectClose) while menus, message boxes and dialogs run their nested
// loops: each loop ends without a choice, and the program's own window gets
// the close once none is left.
#include <vector>

#include "platform/controls/menu.h"
#include "platform/dialog.h"
#include "platform/message.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "tests/platform_dialogs/dialog_fixture.h"

namespace dialog_test {
namespace {

using namespace pf;

TEST_F(Dialogs, CloseFromOutsideEndsEachKindOfLoopWithoutAChoice) {
  struct Case {
    const char* name;
    std::function<std::intptr_t(HWin owner)> open;
    std::intptr_t answer;
  };
  const Case cases[] = {
      {"menu: no command", [](HWin owner) -> std::intptr_t {
         const HMenu menu = CreatePopupMenu();
         AppendMenu(menu, 0, 40005, u"E&xit");
         const std::intptr_t chosen = TrackPopupMenu(menu, kTrackReturnCommand, 10, 40, owner);
         DestroyMenu(menu);
         return chosen;
       },
       0},
      {"Yes/No/Cancel box: No", [](HWin owner) -> std::intptr_t {
         return MessageBox(owner, u"Remove Bookmark?\n\nCancel - Don't ask again", u"Bookmark", kBoxYesNoCancel);
       },
       kIdNo},
      {"OK/Cancel box: Cancel", [](HWin owner) -> std::intptr_t {
         return MessageBox(owner, u"Not Found!", u"Corvella", kBoxOkCancel);
       },
       kIdCancel},
      {"dialog: Cancel, chosen by nobody", [](HWin owner) -> std::intptr_t {
         return RunDialog(kEveryControl, owner, RecordingDialogProc, 0);
       },
       kIdCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rec() = Recorder{};
    const HWin owner = MakeOwner();
    Script({[] { EXPECT_TRUE(InjectClose()); }});
    const std::intptr_t answer = c.open(owner);
    EXPECT_EQ(answer, c.answer);
    EXPECT_TRUE(Rec().Commands().empty()) << "the dialog's procedure was asked to choose";
    EXPECT_EQ(ModalLoopDepth(), 0);
    // Now the close reaches the program's own window, which closes.
    EXPECT_TRUE(OwnerReceived(kMsgClose, owner).empty());
    Pump();
    EXPECT_EQ(OwnerReceived(kMsgClose, owner).size(), 1u);
    EXPECT_FALSE(IsWindow(owner));
  }
}

TEST_F(Dialogs, CloseFromOutsideEndsNestedLoopsAndThoseStartedAfter) {
  // A dialog whose OK shows a message box; the close comes while the box is
  // up. The box answers as dismissed, the dialog ends with Cancel, and a box
  // the caller shows afterwards (before the outermost loop is back) ends at once.
  const HWin owner = MakeOwner();
  static std::vector<int> inner;
  inner.clear();
  const DialogProc proc = [](HWin dialog, std::uint32_t message, WParam wParam, LParam) -> LResult {
    if (message == kMsgCommand && (wParam & 0xFFFF) == kIdOk) {
      inner.push_back(MessageBox(dialog, u"Not Found!", u"Corvella", kBoxOkCancel));
      return 1;
    }
    return 0;
  };
  Script({[] { Key(kVkReturn); }, [] { InjectClose(); }});
  const std::intptr_t result = RunDialog(kEveryControl, owner, proc, 0);
  EXPECT_EQ(result, kIdCancel);
  EXPECT_EQ(inner, (std::vector<int>{kIdCancel}));
  // Not idle yet: a box shown now by the caller must not wait for input.
  EXPECT_EQ(MessageBox(owner, u"Later", u"Corvella", kBoxYesNo), kIdNo);
  Pump();
  EXPECT_EQ(OwnerReceived(kMsgClose).size(), 1u);
}

TEST_F(Dialogs, CloseWithoutNestedLoopsGoesToTheProgramsWindow) {
  const HWin owner = MakeOwner();
  ASSERT_TRUE(InjectClose());
  Pump();
  EXPECT_EQ(OwnerReceived(kMsgClose).size(), 1u);
  EXPECT_FALSE(IsWindow(owner));
  EXPECT_FALSE(InjectClose());  // nothing left to close
}

}  // namespace
}  // namespace dialog_test
