#pragma once
// The about box (dialog 103: title, picture 113, version, rights notice and a
// link to the maker's web site) and the two web addresses the program opens
// in the desktop's browser: the web site and the update check.
//
// Both addresses are handed to the shell's execute service (platform/
// execute.h), which starts the desktop's opener without a shell and without
// error messages; whether it could be started is not looked at, so a machine
// without a browser leaves everything as it was and the about box usable.
// The addresses come from the build (CORVELLA_WEB_SITE, CORVELLA_UPDATE_SERVER).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/controls/button.h"
#include "platform/handles.h"

// Dialog resource and control ids of the about box.
constexpr unsigned kAboutDialogId = 103;
constexpr unsigned kAboutBitmapId = 113;
constexpr int kLinkButtonId = 1025;

// The update-check address is built in a buffer of this many UTF-16 units,
// its terminator included.
constexpr std::size_t kUpdateAddressUnits = 200;

// Asks the desktop to open `address` (verb "Open", no error messages), owned
// by `window`. The outcome is not looked at.
void OpenUrl(pf::HWin window, const char16_t* address);
// OpenUrl with the maker's web site.
void OpenWebSite(pf::HWin window);
// Builds the update-check address (BuildUpdateAddress with the build's
// server) and opens it.
void CheckForUpdates(pf::HWin window);

// Appends `key` to `buffer` (which holds `used` units) as an address's query
// value: a space becomes '+', 0-9 A-Z a-z '.' and '/' stay, every other unit
// becomes '%' and its code in upper-case hexadecimal, at least two digits. It
// never writes past `capacity` units (the terminator included): what does not
// fit whole is left out. Returns the new number of units used; the buffer is
// 0-terminated after them.
std::size_t AppendProductKey(char16_t* buffer, std::size_t used, std::size_t capacity, std::u16string_view key);
// The update-check address for `server` (scheme and host) into `buffer` of
// `capacity` units: server, "/cgi-bin/upgrade?p=arm/", the encoded product
// key "Tarnwick/Corvella", "&v=1.84b". False (and an empty text) when it does
// not fit.
bool BuildUpdateAddress(std::u16string_view server, char16_t* buffer, std::size_t capacity);

// The about box's handler; run it with ShowAboutBox.
pf::LResult AboutDialogProc(pf::HWin dialog, std::uint32_t message, pf::WParam wParam, pf::LParam lParam);
// Gives the link button an underlined bold font (10 points of the button's
// context when its own font has no height, "Tahoma" when it has no face) and
// fits the button to its text. Returns the new font, owned by the caller, or
// null when none could be made (the button keeps its font and size then).
pf::HFont InitAboutDialog(pf::HWin dialog);
// Draws the link button `id`'s text in blue on white, clipped to the button,
// into the owner-draw request's context.
void DrawLinkButton(pf::HWin dialog, int id, const pf::DrawItemInfo& request);

// Opens the about box modally over `owner`; returns its result (1 OK,
// 2 Cancel, -1 when it could not be made).
std::intptr_t ShowAboutBox(pf::HWin owner);
