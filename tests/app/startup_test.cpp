/*
 * Runs the program once per test through the fixture's RunOnce, with a command line and an
 * optional callback that looks at App, windows and the task bar while the program is still up.
 * Results are read back afterwards from the stored settings and from boxes_, which records every
 * message box shown. The tests cover the defaults written on a first run and a missing lesson
 * resource. They also cover how the /today switch treats a lesson chosen by hand, and hiding and
 * restoring the task bar in full screen. Allocation failures are injected one at a time at
 * start-up and during a lesson change. A stored gutter far out of range is also checked.
 */
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/main_window.h"
#include "view/article_view.h"
#include "app/settings.h"
#include "app/startup.h"
#include "platform/constants.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "tests/app/app_test_support.h"

namespace {

// The default of -1 becomes 0xFFFFFFFF after the cast, so a test can tell a value that was never
// written from any stored one, as the FontSize check below does.
std::uint32_t StoredNumber(const char16_t* key, const char16_t* name, std::int32_t def = -1) {
  return static_cast<std::uint32_t>(ReadNumber(key, name, def));
}

using StartupTest = AppFixture;

// Only the whole line counts, compared without regard to case: a space before or after, a trailing
// word, a missing slash or another word all give false.
TEST(TodaySwitch, WholeCommandLineWithoutRegardToCase) {
  struct Case {
    const char16_t* line;
    bool today;
  };
  const Case cases[] = {
      {u"/today", true},  {u"/TODAY", true},   {u"/ToDaY", true},    {u"", false},
      {u" /today", false}, {u"/today ", false}, {u"/today x", false}, {u"/tomorrow", false},
      {u"today", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsTodayCommandLine(c.line), c.today);
}

// A first run with an empty command line writes the default Flags, FontAsciiBase and Lesson, and
// the program's path, but writes no value the user never chose.
TEST_F(StartupTest, FirstRunStoresDefaultsAndProgramPath) {
  EXPECT_EQ(RunOnce(u""), 0);
  EXPECT_EQ(StoredNumber(kSettingsKey, u"Flags"), kDefaultFlags);
  EXPECT_EQ(StoredNumber(kSettingsKey, u"FontAsciiBase"), 1488u);
  EXPECT_EQ(StoredNumber(kSettingsKey, u"Lesson"), 1u);  // 30 September 2008
  EXPECT_EQ(StoredNumber(kSettingsKey, u"FontSize"), static_cast<std::uint32_t>(-1));  // 0 is not written
  // The path is read back as a block the caller owns and must hand to ReleaseBlock; it must be
  // present and not empty.
  char16_t* path = ReadSettingString(u"Program Path");
  ASSERT_NE(path, nullptr);
  EXPECT_NE(path[0], 0);
  ReleaseBlock(path);
  char16_t* font = ReadSettingString(u"FontName");
  EXPECT_EQ(font, nullptr);  // never chosen, so never written
  ReleaseBlock(font);
  // A normal start shows no message box.
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(StartupTest, AMissingLessonIsReportedOnceAndTheProgramRunsOn) {
  // With no resources installed the lesson cannot be loaded, yet the view is still made, exactly
  // one error box is shown and the stored lesson stays 1.
  pf::InstallResources(nullptr);
  bool viewExists = false;
  // The callback runs while the program is up, so it sees App.View before shut-down clears
  // anything.
  EXPECT_EQ(RunOnce(u"", [&] { viewExists = App.View != nullptr; }), 0);
  EXPECT_TRUE(viewExists);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, u"Resource not found");
  EXPECT_EQ(boxes_[0].caption, u"Error");
  EXPECT_EQ(boxes_[0].style, 0x30u);
  EXPECT_EQ(StoredNumber(kSettingsKey, u"Lesson"), 1u);
}

// A lesson stored together with kFlagChosenByHand survives a plain start unchanged; "/Today" puts
// lesson 1 back and stores the flags as plain kDefaultFlags again.
TEST_F(StartupTest, HandChosenLessonSurvivesUnlessTodayIsAsked) {
  ASSERT_EQ(WriteSettingNumber(u"Lesson", 17), 1);
  ASSERT_EQ(WriteSettingNumber(u"Flags", static_cast<std::int32_t>(kDefaultFlags | kFlagChosenByHand)), 1);
  EXPECT_EQ(RunOnce(u""), 0);
  EXPECT_EQ(StoredNumber(kSettingsKey, u"Lesson"), 17u);
  EXPECT_EQ(StoredNumber(kSettingsKey, u"Flags"), kDefaultFlags | kFlagChosenByHand);

  EXPECT_EQ(RunOnce(u"/Today"), 0);
  EXPECT_EQ(StoredNumber(kSettingsKey, u"Lesson"), 1u);
  EXPECT_EQ(StoredNumber(kSettingsKey, u"Flags"), kDefaultFlags);
}

TEST_F(StartupTest, FullScreenHidesTheTaskBarWhileRunning) {
  pf::HKey key = nullptr;
  // FullScreen is set in the device options key as a 4-byte number whose lowest byte is 1.
  ASSERT_EQ(pf::CreateKey(kDeviceOptionsKey, pf::kKeyAllAccess, &key), pf::kRegSuccess);
  const std::uint8_t one[4] = {1, 0, 0, 0};
  ASSERT_EQ(pf::WriteValue(key, u"FullScreen", pf::kRegNumber, one, sizeof one), pf::kRegSuccess);
  pf::CloseKey(key);

  pf::HWin taskBar = pf::GetTaskBar();
  ASSERT_TRUE(pf::IsWindowVisible(taskBar));
  bool hiddenWhileRunning = false;
  pf::Rect mainRect;
  // Visibility is sampled inside the run; after RunOnce returns the task bar must be visible
  // again, so the program restores what it hid.
  EXPECT_EQ(RunOnce(u"", [&] {
              hiddenWhileRunning = !pf::IsWindowVisible(taskBar);
              pf::GetWindowRect(App.MainWindow, &mainRect);
            }),
            0);
  EXPECT_TRUE(hiddenWhileRunning);
  EXPECT_EQ(mainRect.top, 0);  // the window covers the screen from its top edge
  EXPECT_TRUE(pf::IsWindowVisible(taskBar));

  // A task bar hidden before the start stays hidden.
  pf::ShowWindow(taskBar, pf::kShowHide);
  EXPECT_EQ(RunOnce(u""), 0);
  EXPECT_FALSE(pf::IsWindowVisible(taskBar));
}

TEST_F(StartupTest, WithoutFullScreenTheTaskBarIsLeftAlone) {
  pf::HWin taskBar = pf::GetTaskBar();
  bool visibleWhileRunning = false;
  EXPECT_EQ(RunOnce(u"", [&] { visibleWhileRunning = pf::IsWindowVisible(taskBar); }), 0);
  EXPECT_TRUE(visibleWhileRunning);
}

// Memory running out at any allocation of the start-up: the user is told, the
// program ends with 0, and no stored value is replaced by a default.
TEST_F(StartupTest, OutOfMemoryAtAnyStepKeepsStoredValues) {
  ASSERT_EQ(WriteSettingString(u"FontName", u"Stored Face"), 1);
  ASSERT_EQ(WriteSettingNumber(u"FontSize", 14), 1);
  ASSERT_EQ(WriteSettingNumber(u"FontAsciiBase", 224), 1);
  ASSERT_EQ(WriteSettingNumber(u"LastPosition", 9), 1);
  ASSERT_EQ(WriteSettingNumber(u"Flags", static_cast<std::int32_t>(0xD1140044u)), 1);
  ASSERT_EQ(WriteSettingNumber(u"Lesson", 17), 1);
  const std::uint8_t search[] = {'a', 'b', 0};
  ASSERT_EQ(WriteSettingByteString(u"SearchString", search), 1);
  const std::uint8_t marks[] = {5, 0, 9, 0, 0, 0};
  ASSERT_EQ(WriteSettingBlob(u"Bookmarks", marks, sizeof marks), 1);

  // SetAllocFailureAt(n) makes the n-th checked allocation fail; n rises until a run finishes with
  // fewer than n allocations, so every allocation of the start-up has failed once, and 200 bounds
  // the loop.
  for (unsigned long n = 1;; ++n) {
    SCOPED_TRACE(n);
    boxes_.clear();
    SetAllocFailureAt(n);
    EXPECT_EQ(RunOnce(u""), 0);
    // The run reached the injected failure only if it made at least n checked allocations.
    const bool failed = CheckedAllocCount() >= n;
    // Injection is switched off before the settings are read back, so the reads below never fail.
    SetAllocFailureAt(0);
    if (failed) {
      ASSERT_EQ(boxes_.size(), 1u);
      EXPECT_EQ(boxes_[0].text, u"There is not enough memory, aborting");
      EXPECT_EQ(boxes_[0].caption, u"Error");
      EXPECT_EQ(boxes_[0].style, 0x10u);
    }
    char16_t* font = ReadSettingString(u"FontName");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(std::u16string(font), u"Stored Face");
    ReleaseBlock(font);
    EXPECT_EQ(StoredNumber(kSettingsKey, u"FontSize"), 14u);
    EXPECT_EQ(StoredNumber(kSettingsKey, u"FontAsciiBase"), 224u);
    EXPECT_EQ(StoredNumber(kSettingsKey, u"Flags"), 0xD1140044u);
    EXPECT_EQ(StoredNumber(kSettingsKey, u"Lesson"), 17u);
    std::uint32_t length = 0;
    void* stored = ReadSettingBlob(u"Bookmarks", nullptr, &length);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(static_cast<std::uint8_t*>(stored),
                                        static_cast<std::uint8_t*>(stored) + length),
              std::vector<std::uint8_t>(std::begin(marks), std::end(marks)));
    ReleaseBlock(stored);
    if (!failed) break;
    ASSERT_LT(n, 200u) << "start-up never finished without running out";
  }
}

// Memory running out at any allocation of a lesson change (Right, Left,
// Today): the settings written back hold the old lesson with its position or
// the new one with its own, never a mix.
TEST_F(StartupTest, OutOfMemoryInALessonChangeKeepsLessonAndPositionTogether) {
  // One key or command sent to the main window, the lesson it should show from lesson 17, and the
  // flags stored with that lesson.
  struct Command {
    const char* what;
    std::uint32_t message;
    pf::WParam wParam;
    std::uint32_t lesson;  // the lesson it shows
    std::uint32_t flags;
  };
  // From lesson 17, Right gives 18 and Left gives 16, both with the flags unchanged; Today gives
  // lesson 1 and stores the flags with the 0x4 bit cleared.
  const Command commands[] = {
      {"Right", pf::kMsgKeyDown, pf::kVkRight, 18, 0xD1140044u},
      {"Left", pf::kMsgKeyDown, pf::kVkLeft, 16, 0xD1140044u},
      {"Today", pf::kMsgCommand, kCmdToday, 1, 0xD1140040u},
  };
  for (const Command& c : commands) {
    for (unsigned long n = 1;; ++n) {
      SCOPED_TRACE(std::string(c.what) + " " + std::to_string(n));
      // The stored state is rewritten each round, since the previous round may have changed it.
      ASSERT_EQ(WriteSettingNumber(u"Flags", static_cast<std::int32_t>(0xD1140044u)), 1);
      ASSERT_EQ(WriteSettingNumber(u"Lesson", 17), 1);
      ASSERT_EQ(WriteSettingNumber(u"LastPosition", 3), 1);
      ASSERT_EQ(WriteSettingString(u"FontName", u"Stored Face"), 1);
      bool failed = false;
      EXPECT_EQ(RunOnce(u"", [&] {
                  // Failure is armed only around the command, so the start-up before it runs
                  // normally.
                  SetAllocFailureAt(n);
                  pf::SendMessage(App.MainWindow, c.message, c.wParam, 0);
                  failed = CheckedAllocCount() >= n;
                  SetAllocFailureAt(0);
                }),
                0);
      const std::uint32_t lesson = StoredNumber(kSettingsKey, u"Lesson");
      const std::uint32_t position = StoredNumber(kSettingsKey, u"LastPosition");
      const std::uint32_t flags = StoredNumber(kSettingsKey, u"Flags");
      // Either the old state as a whole (17, position 3, old flags) or the new one (the command's
      // lesson at position 0 with its flags) must be stored.
      if (lesson == 17) {
        EXPECT_EQ(position, 3u);
        EXPECT_EQ(flags, 0xD1140044u);
      } else {
        EXPECT_EQ(lesson, c.lesson);
        EXPECT_EQ(position, 0u);
        EXPECT_EQ(flags, c.flags);
      }
      // Once a round finishes without reaching the injected failure, the change must have taken
      // place.
      if (!failed) {
        EXPECT_EQ(lesson, c.lesson);
        break;
      }
      ASSERT_LT(n, 300u) << "the command never finished without running out";
    }
  }
}

// A hand-set "SurroundingGutter" far beyond any screen is bounded before the
// window's geometry uses it: the view is made and laid out as usual.
TEST_F(StartupTest, AHostileGutterIsBoundedBeforeAnyArithmetic) {
  // Two values 2^30 away from zero and the two extremes of a 32-bit signed number.
  for (const std::int32_t stored : {0x40000000, -0x40000000, static_cast<std::int32_t>(0x80000000u), 0x7FFFFFFF}) {
    pf::HKey key = nullptr;
    ASSERT_EQ(pf::CreateKey(kDeviceOptionsKey, pf::kKeyAllAccess, &key), pf::kRegSuccess);
    // The value is written as the 4 raw bytes of its unsigned form, so a negative number is stored
    // as its two's-complement pattern.
    const auto n = static_cast<std::uint32_t>(stored);
    ASSERT_EQ(pf::WriteValue(key, u"SurroundingGutter", pf::kRegNumber, reinterpret_cast<const std::uint8_t*>(&n), 4),
              pf::kRegSuccess);
    pf::CloseKey(key);
    int gutter = -1;
    int width = -1;
    EXPECT_EQ(RunOnce(u"", [&] {
                gutter = App.Gutter;
                width = App.View != nullptr ? App.View->width : -1;
              }),
              0);
    // Whatever was stored, the gutter used ends up between 0 and kMaxGutter and the view still
    // gets a positive width.
    EXPECT_GE(gutter, 0) << stored;
    EXPECT_LE(gutter, kMaxGutter) << stored;
    EXPECT_GT(width, 0) << stored;
  }
}

}  // namespace
