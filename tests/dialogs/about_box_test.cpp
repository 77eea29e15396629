// The about box and the two web addresses: the product key's encoding, the
// update-check address and its bounds, the link font, the link opening the
// web site through $BROWSER while the box stays open, and the box's picture.

#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "corvella_links.h"
#include "dialogs/about_box.h"
#include "platform/constants.h"
#include "platform/controls/button.h"
#include "platform/dialog.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/resource.h"
#include "platform/utf.h"
#include "platform/window.h"
#include "resources/resource_script.h"
#include "tests/dialogs/dialogs_fixture.h"

namespace dialogs_test {
namespace {

// Reads up to the first zero unit, so a test sees exactly what was written before the terminator.
std::u16string Text(const char16_t* buffer) { return std::u16string(buffer); }

// Traced from the table: letters, '/' and '.' pass through; a space becomes '+'; '-', '(', ')',
// '%', '&', '=' and '?' become '%' with two upper-case hex digits; a unit above 0xFF is written as
// its hex value without padding, so U+05D0 gives "%5D0"; an empty key writes nothing and returns
// 0.
TEST(ProductKey, IsEncodedForAQuery) {
  struct Case {
    std::u16string_view key;
    std::u16string_view encoded;
  };
  const Case cases[] = {
      {u"Tarnwick/Corvella", u"Tarnwick/Corvella"},
      {u"a b-c", u"a+b%2Dc"},
      {u"x(1).y", u"x%281%29.y"},
      {u"%&=?", u"%25%26%3D%3F"},
      {u"\u00E9", u"%E9"},
      {u"\u05D0", u"%5D0"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    std::array<char16_t, 64> buffer{};
    // Writes from offset 0 with room for buffer.size() units, terminator included; the count
    // returned must equal the encoded length.
    const std::size_t used = AppendProductKey(buffer.data(), 0, buffer.size(), c.key);
    EXPECT_EQ(Text(buffer.data()), c.encoded) << pf::Utf16ToUtf8(c.key);
    EXPECT_EQ(used, c.encoded.size());
  }
}

// Capacity 5 leaves four units of text: "a+b" takes three, and the three-unit "%2D" would need
// six, so the escape is dropped whole rather than cut to "a+b%", and 3 is returned.
TEST(ProductKey, NeverWritesPastTheBuffer) {
  // Room for four units and the terminator: "%2D" does not fit whole after
  // "a+b" and is left out.
  std::array<char16_t, 8> buffer;
  buffer.fill(u'!');
  const std::size_t used = AppendProductKey(buffer.data(), 0, 5, u"a b-c");
  EXPECT_EQ(used, 3u);
  EXPECT_EQ(Text(buffer.data()), u"a+b");
  for (std::size_t i = 5; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], u'!') << i;
}

// The address is the server followed by a fixed path and a query that name the product and its
// version, 1.84b.
TEST(UpdateAddress, NamesTheProductAndItsVersion) {
  std::array<char16_t, kUpdateAddressUnits> buffer{};
  ASSERT_TRUE(BuildUpdateAddress(u"https://updates.example.org", buffer.data(), buffer.size()));
  EXPECT_EQ(Text(buffer.data()), u"https://updates.example.org/cgi-bin/upgrade?p=arm/Tarnwick/Corvella&v=1.84b");

  // The real server is checked by splitting at its length, so the test holds whatever
  // CORVELLA_UPDATE_SERVER is set to.
  ASSERT_TRUE(BuildUpdateAddress(CORVELLA_UPDATE_SERVER, buffer.data(), buffer.size()));
  const std::u16string built = Text(buffer.data());
  const std::u16string server = CORVELLA_UPDATE_SERVER;
  EXPECT_EQ(built.substr(0, server.size()), server);
  EXPECT_EQ(built.substr(server.size()), u"/cgi-bin/upgrade?p=arm/Tarnwick/Corvella&v=1.84b");
}

// The server is 178 units and the path and query add 48, so at 226 in all it must not fit
// kUpdateAddressUnits for this case to hold. On failure buffer[0] is still set to 0, giving an
// empty string rather than a partial address, and the four spare '!' units show nothing is written
// at or past the stated capacity.
TEST(UpdateAddress, TooLongAServerGivesNoAddress) {
  const std::u16string server = u"https://" + std::u16string(170, u'h');
  std::array<char16_t, kUpdateAddressUnits + 4> buffer;
  buffer.fill(u'!');
  EXPECT_FALSE(BuildUpdateAddress(server, buffer.data(), kUpdateAddressUnits));
  EXPECT_EQ(buffer[0], 0);
  for (std::size_t i = kUpdateAddressUnits; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], u'!') << i;
}

// The version the about box shows is the one the update check sends.
TEST(AboutResource, ShowsTheVersionTheUpdateCheckSends) {
  InstallProgramResources();
  const pf::DialogTemplate* about = pf::FindDialogResource(kAboutDialogId);
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->cx, 130);
  EXPECT_EQ(about->cy, 85);
  EXPECT_EQ(about->caption, u"Corvella");
  bool version = false;
  bool link = false;
  for (const pf::DialogItemTemplate& item : about->items) {
    if (item.text == u"Version 1.84b") version = true;
    if (item.id == kLinkButtonId) {
      link = true;
      EXPECT_EQ(item.text, CORVELLA_WEB_SITE_LABEL);
      // kButtonKindMask keeps only the kind bits of the style, so other style flags on the link
      // don't affect the comparison.
      EXPECT_EQ(item.style & pf::kButtonKindMask, pf::kButtonOwnerDraw);
    }
  }
  EXPECT_TRUE(version);
  EXPECT_TRUE(link);
  const pf::BinaryResource* picture = pf::FindBitmapResource(kAboutBitmapId);
  ASSERT_NE(picture, nullptr);
  pf::HBitmap bitmap = pf::CreateBitmapFromBmp(picture->bytes);
  ASSERT_NE(bitmap, nullptr);
  pf::BitmapInfo info;
  ASSERT_TRUE(pf::GetBitmapInfo(bitmap, &info));
  EXPECT_EQ(info.width, 65);
  EXPECT_EQ(info.height, 72);
  EXPECT_EQ(info.bitsPerPixel, 1);
  pf::DeleteObject(bitmap);
}

// A stand-in for the desktop's browser that writes each address it is given
// on a line of a file.
class Browser {
 public:
  // Each process gets its own directory, named by its id, so test processes running side by side
  // don't share a log; an old log is removed so Opened counts only this test's addresses.
  Browser() {
    dir_ = std::filesystem::temp_directory_path() / ("corvella-browser-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    log_ = dir_ / "opened.txt";
    std::filesystem::remove(log_);
    const auto script = dir_ / "browser.sh";
    // The script appends its first argument, printed literally through printf '%s', as one line of
    // the log, whose path is single-quoted.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log_.string() << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    ::setenv("BROWSER", script.c_str(), 1);
  }
  ~Browser() {
    ::unsetenv("BROWSER");
    std::filesystem::remove_all(dir_);
  }
  // Not copyable: a copy's destructor would unset $BROWSER and delete the log while the original
  // still relied on them.
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;

  // The addresses opened so far, waiting up to five seconds for `count`.
  std::vector<std::string> Opened(std::size_t count) const {
    // Polls 500 times at 10 ms, rereading the whole file each time, because the browser runs apart
    // from the test and its line may come later; on timeout it returns what it has, so the
    // caller's size check reports the shortfall.
    std::vector<std::string> lines;
    for (int i = 0; i < 500; ++i) {
      lines.clear();
      std::ifstream in(log_);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      if (lines.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return lines;
  }

 private:
  std::filesystem::path dir_;
  std::filesystem::path log_;
};

using AboutBox = DialogsFixture;

void Tap(pf::HWin control) {
  const pf::Rect r = ScreenRect(control);
  const int x = (r.left + r.right) / 2;
  const int y = (r.top + r.bottom) / 2;
  pf::InjectStylusDown(x, y);
  pf::InjectStylusUp(x, y);
}

TEST_F(AboutBox, TheLinkOpensTheWebSiteAndOkClosesTheBox) {
  Browser browser;
  // Kept outside the steps so that, once the box has closed, the test can check the font went with
  // it.
  pf::HFont linkFont = nullptr;
  Then([&] {
    const pf::HWin dialog = pf::GetOpenDialog();
    ASSERT_NE(dialog, nullptr);
    const pf::HWin link = pf::GetDialogItem(dialog, kLinkButtonId);
    linkFont = reinterpret_cast<pf::HFont>(pf::SendMessage(link, pf::kMsgGetFont, 0, 0));
    pf::FontDescription description;
    ASSERT_TRUE(pf::GetFontDescription(linkFont, &description));
    EXPECT_TRUE(description.underline);
    EXPECT_EQ(description.weight, 800);
    // Sized to its text in the link font, with an edge each side.
    pf::HDc dc = pf::GetDc(link);
    // The link font is selected only for measuring, and the old object is put back before the
    // device context is released.
    const pf::HObj old = pf::SelectObject(dc, linkFont);
    const pf::TextFit fit = pf::MeasureText(dc, CORVELLA_WEB_SITE_LABEL);
    pf::SelectObject(dc, old);
    pf::ReleaseDc(link, dc);
    pf::Rect client;
    pf::GetClientRect(link, &client);
    // A label measuring 50 by 12 in the link font gives a 54 by 16 client area.
    EXPECT_EQ(client.right - client.left, fit.extent + 4);
    EXPECT_EQ(client.bottom - client.top, fit.height + 4);
    // Drawn blue (the test font is never blended).
    EXPECT_GT(CountColour(ScreenRect(link), 0x0000FF), 20);
    // The link's face ("Tahoma", as its font has none) is whatever the
    // machine has: its place is left out of the picture.
    ExpectGolden("about_box", ScreenRect(dialog), ScreenRect(link));
    Tap(link);
  });
  Then([&] {
    const std::vector<std::string> opened = browser.Opened(1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], pf::Utf16ToUtf8(CORVELLA_WEB_SITE));
    ASSERT_NE(pf::GetOpenDialog(), nullptr) << "the link closed the box";
    // Posted, not sent, so the box ends in its own loop after this step returns and ShowAboutBox
    // gives kIdOk.
    pf::PostMessage(pf::GetOpenDialog(), pf::kMsgCommand, pf::kIdOk, 0);
  });
  EXPECT_EQ(ShowAboutBox(nullptr), pf::kIdOk);
  // ObjectKind::None means the handle no longer names an object, so closing the box deleted the
  // link font.
  EXPECT_EQ(pf::GetObjectKind(linkFont), pf::ObjectKind::None) << "the link font outlived the box";
}

// A $BROWSER that cannot be started must leave the box open and answering keys; Escape then ends
// it with kIdCancel. No Browser object owns the variable here, so it is unset by hand at the end.
TEST_F(AboutBox, WithoutABrowserTheBoxStaysUsable) {
  ::setenv("BROWSER", "/nonexistent/browser", 1);
  Then([&] {
    const pf::HWin dialog = pf::GetOpenDialog();
    ASSERT_NE(dialog, nullptr);
    Tap(pf::GetDialogItem(dialog, kLinkButtonId));
  });
  Then([&] {
    ASSERT_NE(pf::GetOpenDialog(), nullptr);
    pf::InjectKeyDown(pf::kVkEscape);
    pf::InjectKeyUp(pf::kVkEscape);
  });
  EXPECT_EQ(ShowAboutBox(nullptr), pf::kIdCancel);
  ::unsetenv("BROWSER");
}

// No steps are queued: CheckForUpdates is expected to open the address without a modal loop, and
// if one waited for input the fixture would record a failure.
TEST_F(AboutBox, CheckForUpdatesOpensTheUpdateAddress) {
  Browser browser;
  CheckForUpdates(nullptr);
  const std::vector<std::string> opened = browser.Opened(1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], pf::Utf16ToUtf8(CORVELLA_UPDATE_SERVER) + "/cgi-bin/upgrade?p=arm/Tarnwick/Corvella&v=1.84b");
}

// A link button whose font has no height and no face: 10 points of the
// screen's resolution, "Tahoma", underlined, weight 800.
struct LinkFontCase {
  int pixelsPerInch;
  // The height InitAboutDialog should give: ten points at that resolution, negated, with the
  // fraction dropped; at 120 pixels an inch 10 × 120 / 72 = 16.67 gives -16, and at 96 it is 13.3,
  // giving -13.
  int height;
};
// Globals, because a dialog procedure is a plain function and cannot capture; the test reads and
// deletes both after each run.
pf::HFont madeFont = nullptr;
pf::HFont plainFont = nullptr;

// On init it gives the link button a font with no height and no face before calling
// InitAboutDialog, so the link font is built from that, then ends the dialog at once so no steps
// are needed. Other messages return 0, unhandled.
pf::LResult LinkOnlyProc(pf::HWin dialog, std::uint32_t message, pf::WParam, pf::LParam) {
  if (message != pf::kMsgInitDialog) return 0;
  plainFont = pf::CreateFont(pf::FontDescription{});
  pf::SendMessage(pf::GetDialogItem(dialog, kLinkButtonId), pf::kMsgSetFont, reinterpret_cast<pf::WParam>(plainFont),
                  0);
  madeFont = InitAboutDialog(dialog);
  pf::EndDialog(dialog, pf::kIdOk);
  return 1;
}

TEST_F(AboutBox, TheLinkFontIsTenPointsOfTheScreen) {
  static constexpr pf::DialogItemTemplate kItems[] = {
      {pf::kClassButton, u"x", kLinkButtonId, pf::kButtonOwnerDraw, 0, 7, 7, 40, 8}};
  static constexpr pf::DialogTemplate kLinkOnly{900, pf::kStylePopup | pf::kStyleCaption, 0, 0, 0, 80, 40,
                                                u"Link", u"System", 8, kItems};
  for (const LinkFontCase c : {LinkFontCase{96, -13}, LinkFontCase{120, -16}, LinkFontCase{72, -10}}) {
    pf::SetScreenPixelsPerInch(c.pixelsPerInch);
    ASSERT_EQ(pf::RunDialogFromTemplate(kLinkOnly, nullptr, LinkOnlyProc, 0), pf::kIdOk);
    pf::FontDescription description;
    ASSERT_TRUE(pf::GetFontDescription(madeFont, &description));
    EXPECT_EQ(description.height, c.height) << c.pixelsPerInch;
    EXPECT_EQ(description.faceName, u"Tahoma");
    EXPECT_TRUE(description.underline);
    EXPECT_EQ(description.weight, 800);
    pf::DeleteObject(madeFont);
    pf::DeleteObject(plainFont);
  }
  pf::SetScreenPixelsPerInch(96);
}

}  // namespace
}  // namespace dialogs_test

namespace dialogs_test {
namespace {

// The owner of an owner-drawn button draws with the button's font selected
// (the link's text is measured and drawn in it).
pf::HFont buttonFont = nullptr;
// Set by OwnerProc while drawing and read after the dialog ends; reset to nullptr before the run.
pf::HObj fontWhileDrawing = nullptr;

// On draw it records the font selected in the draw context; any command ends the dialog with
// kIdCancel; on init it gives the button a font made here, distinct from the dialog's, so the
// check can tell the two apart.
pf::LResult OwnerProc(pf::HWin dialog, std::uint32_t message, pf::WParam, pf::LParam lParam) {
  if (message == pf::kMsgDrawItem) {
    fontWhileDrawing = pf::GetCurrentObject(reinterpret_cast<const pf::DrawItemInfo*>(lParam)->dc,
                                            pf::ObjectKind::Font);
    return 1;
  }
  if (message == pf::kMsgCommand) {
    pf::EndDialog(dialog, pf::kIdCancel);
    return 1;
  }
  if (message != pf::kMsgInitDialog) return 0;
  buttonFont = pf::CreateFont(pf::FontDescription{-20, 700, false, true, u""});
  pf::SendMessage(pf::GetDialogItem(dialog, kLinkButtonId), pf::kMsgSetFont, reinterpret_cast<pf::WParam>(buttonFont),
                  1);
  return 1;
}

// The button carries kStyleVisible so UpdateWindow has something to paint; the step forces that
// paint, which sends kMsgDrawItem to OwnerProc, then posts a close so the dialog ends.
TEST_F(AboutBox, AnOwnerDrawnButtonIsDrawnWithItsOwnFont) {
  static constexpr pf::DialogItemTemplate kItems[] = {
      {pf::kClassButton, u"x", kLinkButtonId, pf::kButtonOwnerDraw | pf::kStyleVisible, 0, 7, 7, 40, 8}};
  static constexpr pf::DialogTemplate kOwner{901, pf::kStylePopup | pf::kStyleCaption, 0, 0, 0, 80, 40,
                                             u"Owner", u"System", 8, kItems};
  Then([] {
    pf::UpdateWindow(pf::GetDialogItem(pf::GetOpenDialog(), kLinkButtonId));
    pf::PostMessage(pf::GetOpenDialog(), pf::kMsgClose, 0, 0);
  });
  fontWhileDrawing = nullptr;
  pf::RunDialogFromTemplate(kOwner, nullptr, OwnerProc, 0);
  EXPECT_EQ(fontWhileDrawing, buttonFont);
  pf::DeleteObject(buttonFont);
}

}  // namespace
}  // namespace dialogs_test
