// Golden pictures of the edit and the list box drawn with the test font:
// tests/platform_controls/golden/*.txt, one character a pixel ('#' dark, '.'
// white, 'o' anything else: the highlight, the frame's greys). To write them
// again after a deliberate change, run the tests with CORVELLA_UPDATE_GOLDEN=1
// and review the difference before committing it.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/controls/edit.h"
#include "platform/controls/listbox.h"
#include "platform/message.h"
#include "platform/window.h"
#include "tests/platform_controls/controls_fixture.h"

#ifndef CONTROLS_GOLDEN_DIR
#error "CONTROLS_GOLDEN_DIR must name tests/platform_controls/golden"
#endif

namespace controls_test {
namespace {

void ExpectGolden(const std::string& name, const std::vector<std::string>& picture) {
  std::string actual;
  for (const std::string& row : picture) actual += row + "\n";
  const std::string path = std::string(CONTROLS_GOLDEN_DIR) + "/" + name + ".txt";
  const char* update = std::getenv("CORVELLA_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << "no golden picture " << path << "; run with CORVELLA_UPDATE_GOLDEN=1";
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(expected.str(), actual) << "picture " << name << " differs; drawn:\n" << actual;
}

// The parent's client area starts at screen (0, 26); controls sit at (4, 4).
pf::Rect OnScreen(pf::HWin control) {
  pf::Rect r;
  pf::GetWindowRect(control, &r);
  return pf::Rect{r.left - 2, r.top - 2, r.right + 2, r.bottom + 2};
}

TEST_F(Controls, GoldenEdits) {
  ASSERT_TRUE(pf::EnsureEditClass());
  const pf::HWin parent = MakeWindow();
  // The search pattern: one line, right-aligned, with the focus, "b"
  // selected and the caret after it.
  const pf::HWin single = pf::CreateWindow(
      0, pf::kClassEdit, u"a b\u05D0",
      pf::kStyleChild | pf::kStyleVisible | pf::kStyleBorder | pf::kEditStyleRight | pf::kEditStyleAutoHScroll, 4, 4,
      60, 20, parent, 1013, nullptr, nullptr);
  pf::SetFocus(single);
  pf::SendMessage(single, pf::kEditSetSel, 2, 3);
  // The sample: several lines, right-aligned, wrapped, without the focus.
  const pf::HWin multi = pf::CreateWindow(
      0, pf::kClassEdit, u"\u05EA\u05E9\u05E8\u05E7 \u05E6\u05E5\u05E4\u05E3\u05E2",
      pf::kStyleChild | pf::kStyleVisible | pf::kStyleBorder | pf::kEditStyleMultiLine | pf::kEditStyleRight |
          pf::kEditStyleAutoVScroll,
      4, 34, 60, 40, parent, 1002, nullptr, nullptr);
  ASSERT_NE(single, nullptr);
  ASSERT_NE(multi, nullptr);
  SaveScreen("edits");
  ExpectGolden("edit_single", Picture(OnScreen(single)));
  ExpectGolden("edit_multi", Picture(OnScreen(multi)));
}

TEST_F(Controls, GoldenListBox) {
  ASSERT_TRUE(pf::EnsureListBoxClass());
  const pf::HWin parent = MakeWindow();
  const pf::HWin list = pf::CreateWindow(
      0, pf::kClassListBox, u"",
      pf::kStyleChild | pf::kStyleVisible | pf::kStyleBorder | pf::kStyleVScroll | pf::kListStyleSort |
          pf::kListStyleNotify | pf::kListStyleNoIntegralHeight,
      4, 4, 70, 60, parent, 1001, nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  for (const char16_t* s : {u"Miriam", u"David", u"Frank", u"Arial", u"Tahoma", u"Nachlieli"}) {
    const std::u16string text(s);
    pf::SendMessage(list, pf::kListAddString, 0, reinterpret_cast<pf::LParam>(text.c_str()));
  }
  const std::u16string prefix = u"fr";
  pf::SendMessage(list, pf::kListSelectString, static_cast<pf::WParam>(-1), reinterpret_cast<pf::LParam>(prefix.c_str()));
  pf::SetFocus(list);
  SaveScreen("listbox");
  ExpectGolden("listbox", Picture(OnScreen(list)));
}

}  // namespace
}  // namespace controls_test
