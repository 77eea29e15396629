/*
 * Runs the platform for the dialog tests and drives their modal loops from a queue of steps. Then
 * appends a step; OnIdle, the platform's idle handler, pops and runs one step each time the
 * program waits for input, a dialog's loop included. SetUp fixes the test font, turns the endpoint
 * off and installs the resources before starting the platform and hooking OnIdle; TearDown undoes
 * this in reverse and resets two program globals. Picture, ExpectGolden and CountColour read the
 * freshly composed screen surface.
 */
#include "tests/dialogs/dialogs_fixture.h"

#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>

#include "app/app_state.h"
#include "platform/constants.h"
#include "platform/endpoint.h"
#include "platform/font.h"
#include "platform/message.h"
#include "platform/png_writer.h"
#include "platform/resource.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "resources/resource_script.h"

#ifndef DIALOGS_GOLDEN_DIR
#error "DIALOGS_GOLDEN_DIR must name tests/dialogs/golden"
#endif

namespace dialogs_test {
namespace {

// A function-local static, so the queue exists on first use and is shared by Then and OnIdle.
std::deque<std::function<void()>>& Steps() {
  static std::deque<std::function<void()>> steps;
  return steps;
}

// An empty queue while waiting means the test gave too few steps: the failure is recorded and
// Escape injected so the dialog ends instead of waiting forever. A step is popped before it runs,
// so idling inside it takes the next step.
void OnIdle(const pf::IdleRequest&) {
  if (Steps().empty()) {
    ADD_FAILURE() << "a modal loop waited for input the test did not give";
    pf::InjectKeyDown(pf::kVkEscape);
    pf::InjectKeyUp(pf::kVkEscape);
    return;
  }
  const std::function<void()> step = std::move(Steps().front());
  Steps().pop_front();
  step();
}

}  // namespace

void DialogsFixture::SetUp() {
  pf::SetDefaultFontFace(pf::kTestFontFace);
  pf::SetTestFontEnumerated(true);
  pf::SetEndpointEnabled(false);
  InstallProgramResources();
  ASSERT_TRUE(pf::StartPlatform());
  pf::SetIdleHandler(OnIdle);
  Steps().clear();
}

void DialogsFixture::TearDown() {
  EXPECT_TRUE(Steps().empty()) << "steps left over";
  Steps().clear();
  pf::SetIdleHandler({});
  pf::StopPlatform();
  pf::SetTestFontEnumerated(false);
  pf::SetDefaultFontFace(u"");
  // FullScreen and TaskBar may be set by a test; they are put back here so the next test starts
  // without them.
  FullScreen = 0;
  TaskBar = nullptr;
}

void DialogsFixture::Then(std::function<void()> step) { Steps().push_back(std::move(step)); }

// Each pixel is 0xRRGGBB: '#' when all three channels are below 0x60, '.' only for exact white,
// else 'o'; 0x202020 gives '#', 0xFEFEFE gives 'o'.
std::vector<std::string> Picture(pf::Rect r) {
  pf::ComposeScreen();
  const pf::Surface& s = pf::ScreenSurface();
  std::vector<std::string> rows;
  for (int y = r.top; y < r.bottom; ++y) {
    std::string row;
    for (int x = r.left; x < r.right; ++x) {
      const pf::Pixel p = s.At(x, y);
      const int red = static_cast<int>((p >> 16) & 0xFF);
      const int green = static_cast<int>((p >> 8) & 0xFF);
      const int blue = static_cast<int>(p & 0xFF);
      if (red < 0x60 && green < 0x60 && blue < 0x60) {
        row.push_back('#');
      } else if (p == 0xFFFFFF) {
        row.push_back('.');
      } else {
        row.push_back('o');
      }
    }
    rows.push_back(row);
  }
  return rows;
}

// The PNG holds the whole screen, not just r. With CORVELLA_UPDATE_GOLDEN set to exactly "1" the
// text file is rewritten and nothing is compared; binary mode keeps the newlines byte for byte.
void ExpectGolden(const std::string& name, pf::Rect r, pf::Rect masked) {
  std::string actual;
  std::vector<std::string> rows = Picture(r);
  for (int y = r.top; y < r.bottom; ++y) {
    std::string& row = rows[static_cast<std::size_t>(y - r.top)];
    for (int x = r.left; x < r.right; ++x) {
      if (x >= masked.left && x < masked.right && y >= masked.top && y < masked.bottom) {
        row[static_cast<std::size_t>(x - r.left)] = ' ';
      }
    }
    actual += row + "\n";
  }
  pf::WritePng(pf::ScreenSurface(), std::string(DIALOGS_PICTURE_DIR) + "/" + name + ".png");
  const std::string path = std::string(DIALOGS_GOLDEN_DIR) + "/" + name + ".txt";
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

// Exact match only: a pixel off by one in any channel is not counted.
int CountColour(pf::Rect r, std::uint32_t pixel) {
  pf::ComposeScreen();
  const pf::Surface& s = pf::ScreenSurface();
  int count = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      if (s.At(x, y) == pixel) ++count;
    }
  }
  return count;
}

pf::Rect ScreenRect(pf::HWin window) {
  pf::Rect r;
  pf::GetWindowRect(window, &r);
  return r;
}

}  // namespace dialogs_test
