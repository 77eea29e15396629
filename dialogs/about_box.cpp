/*
 * Builds the two web addresses the program opens and runs the about box. Both addresses pass
 * through OpenUrl to the shell's execute service. The update address is assembled with
 * bounds-checked appends into a fixed buffer, and the whole text is dropped if any piece does not
 * fit. The dialog handler shares one global, linkFont, between its steps: it is made at init,
 * deleted on OK or Cancel, and deleted again after RunDialog returns. ForgetLinkFont nulls the
 * handle, so repeating it is harmless.
 */
#include "dialogs/about_box.h"

#include <algorithm>
#include <array>
#include <string>

#include "corvella_links.h"
#include "platform/constants.h"
#include "platform/dialog.h"
#include "platform/execute.h"
#include "platform/font.h"
#include "platform/message.h"
#include "platform/gdi.h"
#include "platform/system.h"
#include "platform/utf.h"
#include "platform/window.h"

namespace {

constexpr std::u16string_view kUpdatePath = u"/cgi-bin/upgrade?p=arm/";
constexpr std::u16string_view kProductKey = u"Tarnwick/Corvella";
constexpr std::u16string_view kVersionQuery = u"&v=1.84b";
constexpr std::u16string_view kLinkFallbackFace = u"Tahoma";
constexpr int kLinkWeight = 800;
constexpr int kLinkPoints = 10;
constexpr int kPointsPerInch = 72;
// The button's text is read up to this many characters.
constexpr int kLinkTextLimit = 100;

// The update server of the build must leave room for the rest of the address.
static_assert(std::u16string_view(CORVELLA_UPDATE_SERVER).size() + kUpdatePath.size() + kProductKey.size() +
                      kVersionQuery.size() <
                  kUpdateAddressUnits,
              "CORVELLA_UPDATE_SERVER is too long for the update-check address");

// The link font, from the opening of the about box until it closes.
pf::HFont linkFont = nullptr;

void ForgetLinkFont() {
  if (linkFont != nullptr) pf::DeleteObject(linkFont);
  linkFont = nullptr;
}

// Appends `text` whole, or nothing when it does not fit before the
// terminator.
bool Append(char16_t* buffer, std::size_t* used, std::size_t capacity, std::u16string_view text) {
  // The +1 reserves the terminator. With capacity 10 and used 7, a text of 2 fits (units 7-8,
  // terminator at 9), while a text of 3 is refused and the buffer is left as it was.
  if (*used + text.size() + 1 > capacity) return false;
  std::copy(text.begin(), text.end(), buffer + *used);
  *used += text.size();
  buffer[*used] = 0;
  return true;
}

// The buffer is zero-filled with one unit beyond the limit, and a negative length from the dialog
// becomes an empty string.
std::u16string LinkText(pf::HWin dialog, int id) {
  std::array<char16_t, kLinkTextLimit + 1> text{};
  const int length = pf::GetDialogItemText(dialog, id, text.data(), static_cast<int>(text.size()));
  return std::u16string(text.data(), static_cast<std::size_t>(std::max(length, 0)));
}

}  // namespace

void OpenUrl(pf::HWin window, const char16_t* address) {
  if (address == nullptr) return;
  pf::ExecuteRequest request;
  request.flags = pf::kExecuteNoErrorUi;
  request.owner = window;
  request.verb = u"Open";
  // The length is measured with a bound of four times the address buffer rather than read
  // unbounded.
  request.file = std::u16string_view(address, pf::Utf16Length(address, kUpdateAddressUnits * 4));
  request.show = 0;
  pf::ShellExecute(request);  // the outcome is the desktop's business
}

void OpenWebSite(pf::HWin window) { OpenUrl(window, CORVELLA_WEB_SITE); }

std::size_t AppendProductKey(char16_t* buffer, std::size_t used, std::size_t capacity, std::u16string_view key) {
  // When used has already reached capacity, nothing is written, not even a terminator.
  if (buffer == nullptr || used >= capacity) return used;
  constexpr char16_t kHex[] = u"0123456789ABCDEF";
  for (const char16_t c : key) {
    const bool plain = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                       c == u'.' || c == u'/';
    std::u16string piece;
    if (c == u' ') {
      piece = u"+";
    } else if (plain) {
      piece.assign(1, c);
    } else {
      // "%" and the code in upper-case hexadecimal, at least two digits.
      piece = u"%";
      const unsigned code = c;
      // Short codes are padded to two digits: '&' (0x26) gives "%26", and U+05D0 gives "%5D0".
      const int digits = code > 0xFFF ? 4 : code > 0xFF ? 3 : 2;
      for (int d = digits - 1; d >= 0; --d) piece.push_back(kHex[(code >> (4 * d)) & 0xF]);
    }
    // The first piece that does not fit ends the loop. Earlier pieces stay, so a cut key is
    // shorter than it should be.
    if (!Append(buffer, &used, capacity, piece)) break;
  }
  buffer[used] = 0;
  return used;
}

bool BuildUpdateAddress(std::u16string_view server, char16_t* buffer, std::size_t capacity) {
  if (buffer == nullptr || capacity == 0) return false;
  // The whole buffer is zeroed first, so every failure path below leaves an empty text.
  std::fill(buffer, buffer + capacity, u'\0');
  std::size_t used = 0;
  if (!Append(buffer, &used, capacity, server) || !Append(buffer, &used, capacity, kUpdatePath)) {
    buffer[0] = 0;
    return false;
  }
  const std::size_t before = used;
  used = AppendProductKey(buffer, used, capacity, kProductKey);
  // A shorter result means some unit of the key was cut off.
  const bool keyWhole = used - before >= kProductKey.size();  // every unit gives one or more
  if (!keyWhole || !Append(buffer, &used, capacity, kVersionQuery)) {
    buffer[0] = 0;
    return false;
  }
  return true;
}

void CheckForUpdates(pf::HWin window) {
  std::array<char16_t, kUpdateAddressUnits> address{};
  if (!BuildUpdateAddress(CORVELLA_UPDATE_SERVER, address.data(), address.size())) return;
  OpenUrl(window, address.data());
}

pf::HFont InitAboutDialog(pf::HWin dialog) {
  pf::HWin button = pf::GetDialogItem(dialog, kLinkButtonId);
  if (button == nullptr) return nullptr;
  pf::HDc dc = pf::GetDc(button);
  pf::FontDescription description;
  // The button's current font, when it has one, supplies face and height. Otherwise the fallbacks
  // below fill them in.
  const auto current = reinterpret_cast<pf::HFont>(pf::SendMessage(button, pf::kMsgGetFont, 0, 0));
  if (current != nullptr) pf::GetFontDescription(current, &description);
  description.underline = true;
  if (description.faceName.empty()) description.faceName = kLinkFallbackFace;
  // With 96 pixels per inch this gives -(10 * 96) / 72 = -13.
  if (description.height == 0) description.height = -(kLinkPoints * pf::GetPixelsPerInchY(dc)) / kPointsPerInch;
  description.weight = kLinkWeight;
  pf::HFont font = pf::CreateFont(description);
  if (font != nullptr) {
    // The new font is selected into the button's context before measuring, so MeasureText sizes
    // the text in the bold underlined face. The earlier object is put back afterwards.
    const pf::HObj previous = pf::SelectObject(dc, font);
    const std::u16string text = LinkText(dialog, kLinkButtonId);
    pf::SendMessage(button, pf::kMsgSetFont, reinterpret_cast<pf::WParam>(font), 1);
    const pf::TextFit extent = pf::MeasureText(dc, text);
    const int width = extent.extent + 2 * pf::GetSystemMetrics(pf::kMetricEdgeWidth);
    const int height = extent.height + 2 * pf::GetSystemMetrics(pf::kMetricEdgeHeight);
    // The size is the text extent plus one system edge on each side. kPosNoMove keeps the button
    // where the dialog placed it.
    pf::SetWindowPos(button, nullptr, 0, 0, width, height,
                     pf::kPosNoMove | pf::kPosNoZOrder | pf::kPosShowWindow);
    if (previous != nullptr) pf::SelectObject(dc, previous);
  }
  pf::ReleaseDc(button, dc);
  // A null font leaves linkFont null, which ForgetLinkFont then ignores.
  return font;
}

void DrawLinkButton(pf::HWin dialog, int id, const pf::DrawItemInfo& request) {
  const std::u16string text = LinkText(dialog, id);
  pf::HDc dc = request.dc;
  pf::SetTextColor(dc, pf::Rgb(0, 0, 255));
  pf::SetBkMode(dc, pf::BkMode::Transparent);
  pf::SetBkColor(dc, pf::Rgb(255, 255, 255));
  // The text starts half an edge width in and is clipped to the item rectangle.
  pf::ExtTextOut(dc, pf::GetSystemMetrics(pf::kMetricEdgeWidth) / 2, 0, pf::kEtoClipped, &request.rect, text);
}

pf::LResult AboutDialogProc(pf::HWin dialog, std::uint32_t message, pf::WParam wParam, pf::LParam lParam) {
  switch (message) {
    case pf::kMsgDrawItem: {
      const auto* request = reinterpret_cast<const pf::DrawItemInfo*>(lParam);
      if (request != nullptr) DrawLinkButton(dialog, static_cast<int>(wParam), *request);
      return 0;
    }
    case pf::kMsgInitDialog:
      ForgetLinkFont();  // none is left from an earlier box; keep it tidy all the same
      linkFont = InitAboutDialog(dialog);
      return 0;
    case pf::kMsgCommand: {
      // Only the low 16 bits of wParam carry the control id.
      const int id = static_cast<int>(wParam & 0xFFFF);
      if (id == pf::kIdOk || id == pf::kIdCancel) {
        // The font is freed here as well as after RunDialog, so an OK or Cancel close releases it
        // at once.
        pf::EndDialog(dialog, id);
        ForgetLinkFont();
        return 1;
      }
      // The link button itself is passed as the owner of the open request.
      if (id == kLinkButtonId) OpenWebSite(pf::GetDialogItem(dialog, kLinkButtonId));
      return 0;
    }
    default:
      return 0;
  }
}

std::intptr_t ShowAboutBox(pf::HWin owner) {
  const std::intptr_t result = pf::RunDialog(kAboutDialogId, owner, AboutDialogProc, 0);
  // A box ended from outside (a close request) never saw OK or Cancel.
  ForgetLinkFont();
  return result;
}
