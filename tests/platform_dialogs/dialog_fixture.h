#pragma once
// Shared set-up for the dialog tests: a fresh window system with the test
// font, resource tables with dialog templates and a picture, a recording
// dialog procedure, and input fed one step per idle call of the message loop
// (so inside modal loops too).

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/constants.h"
#include "platform/dialog.h"
#include "platform/handles.h"
#include "platform/resource.h"

namespace dialog_test {

struct Seen {
  pf::HWin window = nullptr;
  std::uint32_t message = 0;
  pf::WParam wParam = 0;
  pf::LParam lParam = 0;
};

// What the recording procedure does and saw.
struct Recorder {
  std::vector<Seen> seen;
  pf::LResult initResult = 1;            // kMsgInitDialog's answer
  int focusOnInit = 0;                   // a control id to focus at init (0: none)
  bool endOnOkCancel = true;             // commands 1 and 2 end the dialog with their id
  std::function<void(pf::HWin)> onInit;  // more work at init
  // Messages of one kind, in order.
  std::vector<Seen> Of(std::uint32_t message) const;
  // The command ids (low word) received, in order.
  std::vector<int> Commands() const;
};
Recorder& Rec();
pf::LResult RecordingDialogProc(pf::HWin dialog, std::uint32_t message, pf::WParam wParam, pf::LParam lParam);

// Test resources.
constexpr unsigned kEveryControl = 200;  // static text, picture, buttons, radio groups
constexpr unsigned kEmpty = 201;         // no controls (as the index dialog)
constexpr unsigned kUnknownClass = 202;
constexpr unsigned kOutside = 203;
constexpr unsigned kRefused = 204;       // a control whose class refuses creation
constexpr unsigned kPicture = 119;       // 20 x 10 monochrome bitmap: black left half

// Control ids of kEveryControl.
constexpr int kLabel = 100;
constexpr int kImage = 101;
constexpr int kRadioA = 1004;  // group 1: A, B (auto radio)
constexpr int kRadioB = 1005;
constexpr int kRadioC = 1010;  // group 2: C, D
constexpr int kRadioD = 1011;
constexpr int kLink = 1025;   // owner-drawn
constexpr int kPush = 1030;   // plain push button
constexpr int kDisabled = 1031;  // disabled push button (tab stop)

// Installed by the fixture.
const pf::DialogTemplate& Template(unsigned id);

// A top-level window of a plain recording class ("Owner").
pf::HWin MakeOwner();
// Messages the owner class received (only those of `only` when given).
std::vector<Seen> OwnerReceived(std::uint32_t message, pf::HWin only = nullptr);

void Pump();
void Script(std::vector<std::function<void()>> steps);
void Key(std::uint32_t vk);  // down and up
void Tap(int x, int y);      // down and up
// The screen point of a control's client position.
pf::Point OnScreen(pf::HWin window, int x, int y);

// A part of the screen as text, one character a pixel: '#' dark, '.' white,
// 'o' anything else.
std::vector<std::string> Picture(pf::Rect screenRect);
void SaveScreen(const std::string& name);

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace dialog_test
